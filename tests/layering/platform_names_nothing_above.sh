#!/usr/bin/env bash
# The engine layer includes and names nothing above it: its quoted includes are engine headers, its angle
# includes come from the system or packages (never a game folder), and no game word appears in it.
# usage: platform_names_nothing_above.sh SOURCE_DIR [FILE_TO_SKIP...]
set -u
top=${1:?usage: $0 SOURCE_DIR [FILE_TO_SKIP...]}
shift
cd "$top" || exit 2
skip=("$@")

files=()
while IFS= read -r f; do
    for s in "${skip[@]}"; do [ "$f" = "$s" ] && continue 2; done
    files+=("$f")
done < <(find src/platform -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
[ ${#files[@]} -gt 0 ] || { echo "no engine sources under $top/src/platform"; exit 2; }

status=0
report() {
    [ -n "$2" ] || return 0
    printf '%s\n%s\n' "$1" "$2"
    status=1
}

games=$(find src -mindepth 1 -maxdepth 1 -type d ! -name platform -printf '%f\n' | paste -sd'|' -)
report "Engine files include something outside the engine layer:" \
    "$(grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${files[@]}" | grep -vE '#[[:space:]]*include[[:space:]]*"platform/')"
[ -z "$games" ] || report "Engine files include a game folder:" \
    "$(grep -nHE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($games)/" "${files[@]}")"
report "Engine files name game things (they belong to the game folders):" \
    "$( (grep -nHiwE 'ants?|sugar|colony|colonies|zombies?|hats?' "${files[@]}"; grep -nHwE 'Nests?' "${files[@]}") | sort -u)"
[ $status -eq 0 ] && echo "src/platform: ${#files[@]} files include and name nothing above the engine layer"
exit $status

#!/usr/bin/env python3
"""Writes tutorial_then_level_one.json: a thumb that plays the tutorial and the start of level 1.

The tutorial scene puts the nest at (0, -5) and the leader beside it at (0.5, -5), with three patches
of fifteen cubes at (0, 5), (-5, 2) and (5, 1) (x right, z up the screen). The leader walks 3.5 units
a second wherever the joystick points, carries ten cubes and needs thirty in the nest, so the thumb
makes three trips, one per patch, sweeping each patch in four strips. Then it presses the next-level
button, the mission's Play button, and steers the level-1 leader for a few seconds.
Times are seconds of the run's clock; tests/window/window_test.cpp takes its screenshots around them.
"""
import json
import math
import pathlib

SPEED = 3.5
NEST = (0.0, -5.0)
LEADER = (0.5, -5.0)
PATCHES = [(0.0, 5.0), (-5.0, 2.0), (5.0, 1.0)]
BASE = (270, 450)      # where the thumb goes down, window units (540 x 960)
REACH = 100            # how far it drags; beyond the joystick's radius, so full speed
TOUCH_AT = 3.0
NEXT_LEVEL = (270, 768)  # the tutorial's next-level button
PLAY = (270, 553)        # the mission popup's Play button


def sweep(c, half_height=1.7, strips=(1.2, 0.4, -0.4, -1.2)):
    """Up and down strips across a patch, ending at its bottom edge."""
    pts = []
    for i, dx in enumerate(strips):
        lo, hi = (c[0] + dx, c[1] - half_height), (c[0] + dx, c[1] + half_height)
        pts += [lo, hi] if i % 2 == 0 else [hi, lo]
    return pts


def drag(t, start, points):
    """Pointer down at BASE, then one move per leg toward the next point; returns events, end time."""
    events = [{"t": round(t, 2), "type": "pointer_down", "x": BASE[0], "y": BASE[1]}]
    t += 0.05
    here = start
    for p in points:
        dx, dz = p[0] - here[0], p[1] - here[1]
        d = math.hypot(dx, dz)
        if d < 1e-6:
            continue
        events.append({"t": round(t, 2), "type": "pointer_move",
                       "x": round(BASE[0] + REACH * dx / d, 1), "y": round(BASE[1] - REACH * dz / d, 1)})
        t += d / SPEED
        here = p
    events.append({"t": round(t, 2), "type": "pointer_up", "x": events[-1]["x"], "y": events[-1]["y"]})
    return events, t


def main():
    route = []
    for c in PATCHES:
        route += sweep(c) + [NEST]
    events, t = drag(TOUCH_AT, LEADER, route)
    timeline = {"tutorial_done": t}
    # The congratulation comes 2 s after the level-up; the button is pressed a little after that.
    t_next = t + 3.5
    events.append({"t": round(t_next, 2), "type": "tap", "x": NEXT_LEVEL[0], "y": NEXT_LEVEL[1]})
    # Loading, the camera's flight and the popup's scale-in take about 4.5 s.
    t_play = t_next + 7.0
    events.append({"t": round(t_play, 2), "type": "tap", "x": PLAY[0], "y": PLAY[1]})
    steer, t_end = drag(t_play + 1.0, (0.0, 0.0), [(0.0, 5.0), (5.0, 5.0)])
    events += steer
    timeline.update(next_level=t_next, play=t_play, steer_end=t_end)
    out = pathlib.Path(__file__).with_name("tutorial_then_level_one.json")
    lines = ",\n".join("  " + json.dumps(e) for e in events)
    out.write_text('{"events": [\n' + lines + "\n]}\n")
    print(out.name, {k: round(v, 2) for k, v in timeline.items()})


if __name__ == "__main__":
    main()

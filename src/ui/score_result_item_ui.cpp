/*
 * Writes a name and rank into whichever text references are set.
 */
#include "ui/score_result_item_ui.h"

#include "platform/ui/ui_text.h"

void ScoreResultItemUI::Load(const std::string& t, int rank) {
    if (UIText* n = teamName.get()) n->SetText(t);
    if (UIText* r = rankText.get()) r->Format("#{0}", rank);
}

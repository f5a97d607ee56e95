/*
 * Plays the result screen after a match. Show tops the ranking up to three teams, fills the rows
 * and starts RunAnim, which fits the panel to the rows, reveals them one by one and then branches
 * on whether the player's team is among the first three. If so, confetti plays and the next-level
 * button appears; otherwise the player's own rank, the lose stamp and an interstitial come before
 * the retry button. finished_ stays false until that sequence has run to its end.
 */
#include "ui/popup_result.h"

#include "app/save_controller.h"
#include "colony/match_gate.h"
#include "colony/team.h"
#include "platform/ui/particle_system.h"
#include "platform/ui/ui_rect.h"
#include "ui/score_board.h"
#include "ui/score_result_item_ui.h"
#include "services/rating_controller.h"

namespace {
int SavedLevel() {
    SaveController* sc = SaveController::Instance();
    return sc ? sc->GetSaveData().level : 1;
}

// Drops a tween still running on the transform, without completing it, so two don't fight over the
// scale. Ease::Unset leaves the tween's default ease.
void ScaleIn(Transform& t, float seconds, Ease ease = Ease::Unset) {
    Tween::KillTarget(&t, false);
    t.SetLocalScale(glm::vec3(0.f));
    auto h = Tween::Scale(t, 1.f, seconds);
    if (ease != Ease::Unset) h.SetEase(ease);
}
}  // namespace

// Appends to the caller's own vector. Ranks asked of the board count from 0, so with one team
// present the next request is GetRank(1); the rows are labelled from 1. Filling stops early when
// the board has no further team, as in a match of two.
void PopupResult::Show(std::vector<Team*>& top) {
    Show();
    finished_ = false;
    ScoreBoard* board = ScoreBoard::Instance();
    while (top.size() < 3 && board) {
        Team* next = board->GetRank(static_cast<int>(top.size()));
        if (!next) break;
        top.push_back(next);
    }
    bool hasMe = false;
    for (size_t r = 0; r < top.size() && r < 3; ++r) {
        Team* team = top[r];
        if (!team) continue;
        if (team->IsMe()) hasMe = true;
        if (r < scoreResultItemUis.size())
            if (ScoreResultItemUI* row = scoreResultItemUis[r].get())
                row->Load(board ? board->GetTeamName(*team) : FactionName(team->faction), static_cast<int>(r) + 1);
    }
    StartCoroutine(RunAnim(hasMe, top));
}

// `top` is taken by value because the coroutine outlives the call to Show; a reference could
// dangle after the first wait.
Coroutine PopupResult::RunAnim(bool hasMe, std::vector<Team*> top) {
    if (myRankItem) myRankItem->gameObject().SetActive(false);
    if (loseTag) loseTag->SetActive(false);  // it slams in only after a loss
    if (nextLvButton) nextLvButton->SetActive(false);
    if (retryButton) retryButton->SetActive(false);
    // positions[0] serves a placed player and positions[1] the others. In each, x is the panel's
    // full height and y its anchored height on screen.
    size_t layout = hasMe ? 0 : 1;
    if (UIRect* bg = background.get(); bg && layout < positions.size()) {
        // With three rows and two teams, one row is empty and the panel loses one rowPitch. The
        // comparison keeps the unsigned subtraction from wrapping when there are more teams than
        // rows.
        const size_t emptyRows = scoreResultItemUis.size() > top.size() ? scoreResultItemUis.size() - top.size() : 0;
        bg->sizeDelta.y = positions[layout].x - rowPitch * static_cast<float>(emptyRows);
        glm::vec2 p = bg->anchoredPosition();
        bg->SetAnchoredPosition({p.x, positions[layout].y});
    }
    for (auto& r : scoreResultItemUis)
        if (r) r->gameObject().SetActive(false);

    for (size_t i = 0; i < scoreResultItemUis.size(); ++i) {
        ScoreResultItemUI* r = scoreResultItemUis[i].get();
        // A match of two teams has no third place: its row stays hidden, the rhythm stays the same.
        if (!r || i >= top.size()) {
            co_await WaitForSeconds{kRowSpacing};
            continue;
        }
        r->gameObject().SetActive(true);
        ScaleIn(r->transform(), kRowSeconds);
        co_await WaitForSeconds{kRowSpacing};
    }

    MatchGate* match = MatchGate::Current();
    if (hasMe) {
        if (confettiPs) confettiPs->Play();
        co_await WaitForSeconds{0.5f};
    } else {
        if (ScoreResultItemUI* mine = myRankItem.get()) {
            mine->gameObject().SetActive(true);
            if (loseTag) loseTag->SetActive(false);
            ScoreBoard* board = ScoreBoard::Instance();
            // Falls back to rank 0 when the board, the match or the player's team is absent.
            int rank = board && match && match->PlayerTeam() ? board->GetRank(*match->PlayerTeam()) : 0;
            mine->Load("You", rank);
            ScaleIn(mine->transform(), kRowSeconds);
        }
        co_await WaitForSeconds{1.0f};
        if (GameObject* tag = loseTag.get()) {
            tag->SetActive(true);
            Tween::KillTarget(&tag->transform(), false);
            tag->transform().SetLocalScale(glm::vec3(5.f));
            // The tween facility has no quintic ease; quartic is the nearest slam.
            Tween::Scale(tag->transform(), 1.f, 0.15f).SetEase(Ease::InQuart);
        }
        // Fetched again because the match may have ended during the waits above, leaving the
        // earlier pointer stale.
        if ((match = MatchGate::Current())) match->ShowInterstitial(SavedLevel());
        co_await WaitForSeconds{0.5f};
    }

    // Buttons appear only now, so the player can't leave through them midway through the sequence.
    if (hasMe) {
        if (nextLvButton) nextLvButton->SetActive(true);
    } else if (retryButton) {
        retryButton->SetActive(true);
    }
    if (RatingController* rc = RatingController::Instance()) rc->CheckToShow(SavedLevel() - 1);
    finished_ = true;
}

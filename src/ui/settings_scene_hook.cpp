/*
 * Builds the sound controller and the settings popup in code, out of small helpers that each
 * create and place one kind of element. The popup is assembled from the dim backdrop inward:
 * panel, title, three switch rows, close button and an optional button to the other game. It is
 * left inactive, so its switches take their real states when it is first shown. The last function
 * builds both and links the popup to the top canvas, which is how other code can reach it.
 */
#include "ui/settings_scene_hook.h"

#include "startup/scene_controller.h"
#include "sound/synth_library.h"
#include "platform/core/engine.h"
#include "platform/ui/ui_factory.h"
#include "ui/button_sound.h"
#include "ui/desktop_controls.h"
#include "ui/popup_settings.h"
#include "sound/sound_controller.h"
#include "ui/ui_palette.h"

// Named rather than anonymous: unity builds put this file beside others with helpers of the same names.
namespace settings_look {
using namespace UIPalette;
const Color kOffTrack = HexColor("#B9AEA3");

// Each channel gets a child object of its own, so clip, volume and looping are set per source.
AudioSource& Channel(Transform& parent, const std::string& name) {
    GameObject& go = Engine::Get().CreateObject(name, &parent);
    return go.AddComponent<AudioSource>();
}

UIImage& Image(Transform& parent, const std::string& name, Color color, glm::vec2 anchor, glm::vec2 size,
               float cornerRadius, const std::string& sprite = "") {
    UIImage& img = UIFactory::CreatePanel(parent, name, color, cornerRadius);
    // The rect is used without a null check, so CreatePanel must have put a UIRect on the object.
    img.GetComponent<UIRect>()->Place(anchor, size);
    img.sprite = sprite;
    return img;
}

UIText& Text(Transform& parent, const std::string& name, const std::string& text, float size, glm::vec2 anchor,
             glm::vec2 box, Color color, TextAnchor alignment = TextAnchor::MiddleCenter) {
    UIText& t = UIFactory::CreateText(parent, name, text, size, color);
    t.GetComponent<UIRect>()->Place(anchor, box);
    t.bold = true;
    t.shrinkToFit = true;
    t.alignment = alignment;
    return t;
}

// One face of a switch: a rounded track with its knob at one end and the state's word at the other.
GameObject& SwitchFace(Transform& parent, const std::string& name, bool on, glm::vec2 size) {
    // A corner radius of half the height makes the track's ends full half circles.
    UIImage& track = Image(parent, name, on ? kGreen : kOffTrack, {0.5f, 0.5f}, size, size.y * 0.5f);
    // The 0.4 em is a 0.2 em margin above and below the knob. On a track of 4.6 by 2 em the knob
    // is 1.6 em wide.
    const float knob = size.y - Em(0.4f);
    // Anchors are fractions of the track's width. The knob's centre lies 0.8 + 0.2 = 1 em from its
    // end, which is about 0.22 for off and 0.78 for on with a 4.6 em track.
    const float knobX = on ? 1.f - (knob * 0.5f + Em(0.2f)) / size.x : (knob * 0.5f + Em(0.2f)) / size.x;
    UIImage& k = Image(track.transform(), "Knob", Colors::white, {knobX, 0.5f}, {knob, knob}, knob * 0.5f, "circle");
    k.outlineWidth = Em(0.05f);
    k.outlineColor = glm::vec4(0.f, 0.f, 0.f, 0.15f);
    // The word goes on the side the knob leaves free: left of centre for on, right of centre for
    // off.
    const float wordX = on ? 0.33f : 0.67f;
    UIText& word = Text(track.transform(), "Word", on ? "ON" : "OFF", Em(0.75f), {wordX, 0.5f},
                        {size.x * 0.5f, size.y * 0.8f}, Colors::white);
    word.outline = !on;
    word.outlineColor = glm::vec4(0.f, 0.f, 0.f, 0.25f);
    return track.gameObject();
}

// A labelled row with an on/off switch at its right; the switch's object carries the button.
SliderButton& SwitchRow(Transform& content, const std::string& label, const std::string& switchName, float y) {
    UIImage& row = Image(content, label + "Row", glm::vec4(kInk.r, kInk.g, kInk.b, 0.08f), {0.5f, y},
                         {Em(14), Em(2.8f)}, Em(0.7f));
    // The row's background is only decoration and must not catch pointer input.
    row.raycastTarget = false;
    Text(row.transform(), "Label", label, Em(1.05f), {0.32f, 0.5f}, {Em(7.5f), Em(2)}, kInk, TextAnchor::MiddleLeft);

    const glm::vec2 size{Em(4.6f), Em(2.0f)};
    UIRect& control = UIFactory::CreateRect(row.transform(), switchName);
    control.Place({0.78f, 0.5f}, size);
    // The Button is added before the SliderButton, whose Awake looks for a Selectable on this same
    // object.
    Button& button = control.gameObject().AddComponent<Button>();
    GameObject& on = SwitchFace(control.transform(), "On", true, size);
    GameObject& off = SwitchFace(control.transform(), "Off", false, size);
    auto& sw = control.gameObject().AddComponent<SliderButton>();
    sw.onState.Reset(&on);
    sw.offState.Reset(&off);
    // Matches SliderButton's initial state of ON; the saved setting replaces it when the popup
    // binds its switches.
    off.SetActive(false);
    // The click handler holds a Ref rather than a raw pointer, so a click after the switch is
    // destroyed does nothing.
    Ref<SliderButton> ref(sw);
    button.onClick = [ref] {
        if (SliderButton* s = ref.get()) s->OnClick();
    };
    AddButtonSound(control.gameObject());
    return sw;
}

SoundController& Controller() {
    GameObject& go = Engine::Get().CreateObject("SoundController");
    auto& sc = go.AddComponent<SoundController>();
    // The controller has to outlive scene changes, since the settings callbacks look it up each
    // time they run.
    sc.dontDestroyOnLoad = true;
    sc.EffectsSource.Reset(&Channel(go.transform(), "EffectsSource"));
    sc.BackUpEffectSource.Reset(&Channel(go.transform(), "BackUpEffectSource"));
    AudioSource& music = Channel(go.transform(), "MusicSource");
    music.clip = SynthLibrary::Tune();
    music.loop = true;
    music.playOnAwake = true;
    // Music starts at the controller's own maximum, so changing that field also changes the
    // starting volume.
    music.volume = sc.maximuBGMVolume;
    sc.MusicSource.Reset(&music);
    sc.soundDatas = {
        {SoundEnum::WIN, SynthLibrary::Win(), -1.f},
        {SoundEnum::LOSE, SynthLibrary::Lose(), -1.f},
        {SoundEnum::UPGRADE_NEST, SynthLibrary::LevelUp(), 0.8f},
        {SoundEnum::BUTTON_CLICK, SynthLibrary::Click(), 0.6f},
        // Play's own feedback sits under the music and the rewards: heard, never tiring.
        {SoundEnum::PICK_UP, SynthLibrary::PickUp(), 0.35f},
        {SoundEnum::DELIVERY, SynthLibrary::Delivery(), 0.55f},
        {SoundEnum::TEAM_FULL, SynthLibrary::TeamFull(), 0.5f},
        {SoundEnum::RECRUIT, SynthLibrary::Recruit(), 0.52f},
        {SoundEnum::THEFT, SynthLibrary::Theft(), 0.45f},
    };
    return sc;
}

PopupSettings& Popup(Transform& canvas) {
    // The backdrop is the popup's root object: it carries the PopupSettings component, and turning
    // it off hides everything below.
    UIImage& dim = UIFactory::CreatePanel(canvas, SettingsNames::kPopup, kDim);
    UIImage& box = Image(dim.transform(), "Content", kPanel, {0.5f, 0.5f}, {Em(16), Em(14)}, Em(1));
    box.outlineWidth = Em(0.12f);
    box.outlineColor = HexColor("#E8C9A0");
    Transform& content = box.transform();

    // The title ribbon straddles the panel's top edge.
    UIImage& ribbon = Image(content, "TitleRibbon", kOrange, {0.5f, 1.f}, {Em(11), Em(2.6f)}, Em(1.3f));
    ribbon.outlineWidth = Em(0.12f);
    ribbon.outlineColor = Colors::white;
    ribbon.raycastTarget = false;
    UIText& title = Text(ribbon.transform(), "Title", "Settings", Em(1.35f), {0.5f, 0.5f}, {Em(10), Em(2)}, Colors::white);
    title.outline = true;
    title.outlineColor = glm::vec4(0.f, 0.f, 0.f, 0.35f);

    auto& popup = dim.gameObject().AddComponent<PopupSettings>();
    // Only the inner box is given as the content to scale; the backdrop is its parent and stays
    // outside it.
    popup.scaleContent.Reset(&content);
    // Row centres are 0.23 of the panel apart. On a 14 em panel that is 3.22 em, which leaves
    // about 0.42 em between rows 2.8 em high.
    popup.musicSliderButton.Reset(&SwitchRow(content, "Music", SettingsNames::kMusicSwitch, 0.7f));
    popup.audioSliderButton.Reset(&SwitchRow(content, "Sound", SettingsNames::kSfxSwitch, 0.47f));
    popup.vibraSliderButton.Reset(&SwitchRow(content, "Vibration", SettingsNames::kVibrationSwitch, 0.24f));

    UIImage& close = Image(content, SettingsNames::kCloseButton, kVermillion, {1.f, 1.f}, {Em(2.4f), Em(2.4f)},
                           Em(1.2f), "circle");
    // Shifts the button half an em left and down from the panel's top right corner.
    close.GetComponent<UIRect>()->SetAnchoredPosition({-Em(0.5f), -Em(0.5f)});
    close.outlineWidth = Em(0.12f);
    close.outlineColor = Colors::white;
    // The cross lies over the button, so it must let presses through to it.
    Image(close.transform(), "Cross", Colors::white, {0.5f, 0.5f}, {Em(1.1f), Em(1.1f)}, 0, "cross").raycastTarget =
        false;
    Button& closeButton = close.gameObject().AddComponent<Button>();
    Ref<PopupSettings> ref(popup);
    closeButton.onClick = [ref] {
        if (PopupSettings* p = ref.get()) p->Hide();
    };
    BindKey(closeButton, DesktopAction::Close, HintSide::Below);
    AddButtonSound(close.gameObject());

    // This is tested once, while building: an openOtherGame set later gets no button until the
    // popup is built again.
    if (PopupSettings::openOtherGame) {
        // Straddles the panel's bottom edge, as the title does the top.
        Button& other = UIFactory::CreateButton(content, PopupSettings::kOtherGameButton, PopupSettings::otherGameLabel,
                                                HexColor("#009E73"));
        other.GetComponent<UIRect>()->Place({0.5f, 0.f}, {Em(10), Em(2.4f)});
        other.onClick = [ref] {
            if (PopupSettings* p = ref.get()) p->OpenOtherGame();
        };
        AddButtonSound(other.gameObject());
    }

    // Deactivated last, when the switches are in place. Showing the popup activates it, and
    // OnEnable then binds them.
    dim.gameObject().SetActive(false);
    return popup;
}
}  // namespace settings_look

SoundController& BuildSoundController() { return settings_look::Controller(); }

PopupSettings& BuildSettingsPopup(Transform& canvas) { return settings_look::Popup(canvas); }

void AddSoundAndSettingsToPersistent(Transform& topCanvas) {
    // The returned reference is not needed here, because the popup's callbacks find the controller
    // through SoundController::Instance().
    BuildSoundController();
    PopupSettings& popup = BuildSettingsPopup(topCanvas);
    // The top canvas registers when the scene's objects wake, after the builders ran.
    TopCanvas* top = TopCanvas::Instance();
    if (!top) top = topCanvas.gameObject().GetComponent<TopCanvas>();
    // If neither lookup finds a top canvas, the popup still exists but nothing is linked to it.
    if (top) top->popupSettings.Reset(&popup);
}

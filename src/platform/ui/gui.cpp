/*
 * Turns each drawing call into a GuiCommand appended to UISystem's list, so commands keep their
 * call order and nothing is drawn here.
 */
#include "platform/ui/gui.h"

#include "platform/ui/ui_system.h"

namespace GUI {
void DrawTexture(const Rect& guiRect, const Texture2D& texture) {
    GuiCommand c;
    // Font size and alignment keep their defaults, since this kind of command does not set them.
    c.kind = GuiCommand::Kind::Texture;
    c.rect = guiRect;
    c.color = texture.color;
    c.name = texture.name;
    UISystem::Get().guiCommands().push_back(std::move(c));
}

void DrawTexture(const Rect& guiRect, Color color) { DrawTexture(guiRect, Texture2D{"", color}); }

void Label(const Rect& guiRect, const std::string& text, float fontSizePixels, Color color, TextAnchor alignment) {
    GuiCommand c;
    c.kind = GuiCommand::Kind::Label;
    c.rect = guiRect;
    c.color = color;
    c.name = text;
    c.fontSize = fontSizePixels;
    c.alignment = alignment;
    UISystem::Get().guiCommands().push_back(std::move(c));
}
}  // namespace GUI

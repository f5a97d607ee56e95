/*
 * Returns the label's text, with tags stripped only when richText is on.
 */
#include "platform/ui/ui_text.h"

#include "platform/ui/rich_text.h"

std::string UIText::plainText() const { return richText ? StripRichText(text) : text; }

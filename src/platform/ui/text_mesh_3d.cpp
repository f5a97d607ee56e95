/*
 * Registers each new world text with VisualSystem as it is constructed.
 */
#include "platform/ui/text_mesh_3d.h"

#include "platform/ui/visual_system.h"

TextMesh3D::TextMesh3D() { VisualSystem::Get().Register(*this); }

/*
 * Empty defaults, so a derived object overrides only the calls it needs.
 */
#include "engine/foundation/scene/SceneObject.h"

void CSceneObject::Start() {}
void CSceneObject::Update() {}
void CSceneObject::Draw() {}
void CSceneObject::Restore() {}
CSceneObject::~CSceneObject() = default;

CDeletable::~CDeletable() = default;

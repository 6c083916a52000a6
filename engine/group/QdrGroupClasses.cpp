/*
 * Registers two template instantiations, the QdrBasic group and the QdrSprite sprite group, under
 * names without their member type.
 */
#include "engine/group/QdrGroupClasses.h"

#include "core/QdrClass.h"
#include "engine/group/QdrTypedGroup.h"
#include "engine/group/QdrTypedSpriteGroup.h"

void qdrRegisterGroupClasses() {
    QdrClass::define<QdrTypedGroup<QdrBasic>>("quadrillo.group.QdrTypedGroup");
    QdrClass::define<QdrTypedSpriteGroup<QdrSprite>>("quadrillo.group.QdrTypedSpriteGroup");
}

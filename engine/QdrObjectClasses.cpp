#include "engine/QdrObjectClasses.h"

#include "core/QdrClass.h"
#include "engine/QdrBasic.h"
#include "engine/QdrObject.h"
#include "engine/group/QdrTypedGroup.h"
#include "engine/system/QdrLinkedList.h"
#include "engine/system/QdrQuadTree.h"
#include "engine/util/QdrPath.h"

void qdrRegisterObjectClasses() {
    QdrClass::define<QdrBasic>("quadrillo.QdrBasic");
    QdrClass::define<QdrObject>("quadrillo.QdrObject");
    QdrClass::define<QdrTypedGroup<QdrBasic>>("quadrillo.group.QdrTypedGroup");
    QdrClass::define<QdrPath>("quadrillo.util.QdrPath");
    QdrClass::define<QdrQuadTree>("quadrillo.system.QdrQuadTree");
    QdrClass::define<QdrLinkedList>("quadrillo.system.QdrLinkedList");
}

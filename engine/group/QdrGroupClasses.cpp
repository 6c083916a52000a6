#include "engine/group/QdrGroupClasses.h"

#include "core/QdrClass.h"
#include "engine/group/QdrTypedGroup.h"

void qdrRegisterGroupClasses() {
    QdrClass::define<QdrTypedGroup<QdrBasic>>("quadrillo.group.QdrTypedGroup");
}

# Lifetime rules the compiler keeps, each shown failing for its own reason beside a control that compiles
# (run with cmake -P):
#   -DCXX=<compiler> -DROOT=<repository> -DSCRATCH=<dir>
# A case passes when its breach does not compile with the expected diagnostic and its control compiles.

cmake_minimum_required(VERSION 3.25)

set(prelude "#include \"core/Ref.h\"\nclass Node : public QdrRefCounted {\npublic:\n")
set(failures "")

# check_case(<name> <breach body> <control body> <diagnostic regex>)
function(check_case name breach control diagnostic)
    foreach(kind breach control)
        set(src ${SCRATCH}/${name}_${kind}.cpp)
        file(WRITE ${src} "${prelude}${${kind}}\n")
        execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only -I${ROOT} ${src}
                        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
        if(kind STREQUAL "control" AND NOT rc EQUAL 0)
            list(APPEND failures "${name}: the control does not compile:\n${err}")
        elseif(kind STREQUAL "breach")
            if(rc EQUAL 0)
                list(APPEND failures "${name}: the breach compiles")
            elseif(NOT err MATCHES "${diagnostic}")
                list(APPEND failures "${name}: the breach fails for another reason:\n${err}")
            endif()
        endif()
    endforeach()
    set(failures "${failures}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})

# A Ref adopts a raw pointer only through qdr::self (which checks that the object is shared) and the few
# functions of core/Ref.h.
check_case(ref_from_this
    "    qdr::Ref<Node> again() { return qdr::Ref<Node>(this); }\n};"
    "    qdr::Ref<Node> again() { return qdr::self(this); }\n};"
    "Ref<T>::Ref\\(T\\*\\).*is private")
check_case(ref_from_back_link
    "    Node* parent = nullptr;\n    qdr::Ref<Node> owner() const { qdr::Ref<Node> r(parent); return r; }\n};"
    "    Node* parent = nullptr;\n    qdr::Ref<Node> owner() const { return qdr::self(parent); }\n};"
    "Ref<T>::Ref\\(T\\*\\).*is private")

# Shared objects live on the heap only: every shared class is abstract but for qdr::make's own wrapper, so a
# stack instance, a by-value member, a temporary or a bare new of one does not compile, nor of a class
# derived from one that declares nothing about it.
set(abstract "abstract (class )?type [^ ]*Node[^ ]*\n.*QdrRefCounted::madeByQdrMake")
check_case(shared_on_stack
    "};\nvoid use() { Node n; (void)n; }"
    "};\nvoid use() { qdr::Ref<Node> n = qdr::make<Node>(); }"
    "${abstract}")
check_case(shared_member_by_value
    "};\nstruct Holder { Node n; };"
    "};\nstruct Holder { qdr::Ref<Node> n = qdr::make<Node>(); };"
    "${abstract}")
check_case(shared_temporary
    "    void touch() const {}\n};\nvoid use() { Node().touch(); }"
    "    void touch() const {}\n};\nvoid use() { qdr::make<Node>()->touch(); }"
    "${abstract}")
check_case(shared_bare_new
    "};\nqdr::Ref<Node> use() { return qdr::self(new Node()); }"
    "};\nqdr::Ref<Node> use() { return qdr::self(qdr::make<Node>().get()); }"
    "${abstract}")
check_case(shared_derived_on_stack
    "};\nclass Leaf : public Node {};\nvoid use() { Leaf l; (void)l; }"
    "};\nclass Leaf : public Node {};\nvoid use() { qdr::Ref<Node> l = qdr::make<Leaf>(); }"
    "abstract (class )?type [^ ]*Leaf[^ ]*\n.*QdrRefCounted::madeByQdrMake")
# A pooled point on the stack would be taken over (and freed) by its pool on put.
check_case(pooled_point_on_stack
    "};\n#include \"engine/math/QdrPoint.h\"\nvoid use() { QdrPoint p; p.put(); }"
    "};\n#include \"engine/math/QdrPoint.h\"\nvoid use() { qdr::make<QdrPoint>()->put(); }"
    "abstract (class )?type [^ ]*QdrPoint[^ ]*\n.*QdrRefCounted::madeByQdrMake")

if(failures)
    string(REPLACE ";" "\n" text "${failures}")
    message(FATAL_ERROR "lifetime rules not held by the compiler:\n${text}")
endif()
message(STATUS "lifetime rules hold")

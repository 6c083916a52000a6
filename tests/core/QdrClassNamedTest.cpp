/*
 * Exercises classes registered by name at run time, where many QdrClass entries share one C++
 * type. assetClass registers a name under blobClass with makeBlob as its creator, one static and a
 * factory for empty instances. makeBlob stamps the class on the object it builds, and get_qdrClass
 * reports that stamp to the reflection calls. Registering a name again keeps the first entry, so
 * each test uses names of its own.
 */
#include "core/QdrClass.h"
#include "core/Ref.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

// One C++ type behind many registered classes, as the generated asset classes are.
class Blob : public QdrRefCounted {
public:
    void construct(int width_ = 0, int height_ = 0, bool transparent_ = true) {
        width = width_;
        height = height_;
        transparent = transparent_;
    }
    // Without a stamp, as on a Blob made directly by qdr::make, this falls back to the class of
    // the C++ type.
    const QdrClass* get_qdrClass() const override { return cls ? cls : QdrClass::of<Blob>(); }

    const QdrClass* cls = nullptr;
    // These starting values differ from the defaults of construct, so a test can tell whether
    // construct ran.
    int width = -1;
    int height = -1;
    bool transparent = false;
};

const QdrClass& blobClass() {
    return QdrClass::define<Blob>("test.Blob");
}

// Builds a Blob of class `c`: (width, height, transparent = true), omitted sizes are 0.
qdr::Ref<QdrRefCounted> makeBlob(const QdrClass& c, const QdrClass::Args& args) {
    // argAs comes back empty for a position that is past the end, holds monostate or does not
    // convert, and value_or then supplies the default.
    qdr::Ref<Blob> b =
        qdr::make<Blob>(QdrClass::argAs<int>(args, 0).value_or(0), QdrClass::argAs<int>(args, 1).value_or(0),
                        QdrClass::argAs<bool>(args, 2).value_or(true));
    // Only the address is kept, so the class must outlive the object.
    b->cls = &c;
    return b;
}

const QdrClass& assetClass(const std::string& name) {
    return QdrClass::defineNamed(name, &blobClass(), makeBlob,
                                 {{"resourceName", std::string("__ASSET__:x_" + name)}},
                                 [] { return qdr::Ref<QdrRefCounted>(qdr::makeEmpty<Blob>()); });
}

TEST(QdrClassNamed, CreatesFromArgumentListsWithOmittedPositions) {
    const QdrClass& c = assetClass("__ASSET__test_one_png");
    EXPECT_TRUE(c.canCreate());
    EXPECT_EQ(c.get_superClass(), &blobClass());
    struct Case {
        QdrClass::Args args;
        int width, height;
        bool transparent;
    };
    // Doubles are cut toward zero, so 3.9 and -2.5 become 3 and -2. A monostate leaves its
    // position at the default while later ones still count, giving 0 and 7. The fourth argument of
    // the last case is ignored.
    const Case cases[] = {
        {{}, 0, 0, true},
        {{100}, 100, 0, true},
        {{std::monostate{}, 7}, 0, 7, true},
        {{3.9, -2.5, false}, 3, -2, false},
        {{1, 2, std::monostate{}, std::string("extra")}, 1, 2, true},
    };
    for (const Case& k : cases) {
        qdr::Ref<QdrRefCounted> obj = c.createInstance(k.args);
        auto* b = dynamic_cast<Blob*>(obj.get());
        ASSERT_TRUE(b);
        EXPECT_EQ(b->width, k.width);
        EXPECT_EQ(b->height, k.height);
        EXPECT_EQ(b->transparent, k.transparent);
        EXPECT_EQ(QdrClass::of(obj.get()), &c);
    }
    // The empty instance runs no constructor of the class.
    qdr::Ref<QdrRefCounted> empty = c.createEmptyInstance();
    auto* e = dynamic_cast<Blob*>(empty.get());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->width, -1);
}

TEST(QdrClassNamed, InstanceTestsFollowTheClassChain) {
    const QdrClass& a = assetClass("__ASSET__test_a_png");
    const QdrClass& b = assetClass("__ASSET__test_b_png");
    qdr::Ref<QdrRefCounted> objA = a.createInstance();
    EXPECT_TRUE(a.isInstance(objA.get()));
    EXPECT_FALSE(b.isInstance(objA.get()));
    EXPECT_TRUE(blobClass().isInstance(objA.get()));
    qdr::Ref<Blob> plain = qdr::make<Blob>();
    // Sharing the C++ type is not enough: plain was never stamped with this class.
    EXPECT_FALSE(a.isInstance(plain.get()));
    EXPECT_FALSE(a.isInstance(nullptr));
}

TEST(QdrClassNamed, StaticsAnswerReflection) {
    const QdrClass& c = assetClass("__ASSET__test_statics_png");
    EXPECT_TRUE(c.hasStatic("resourceName"));
    EXPECT_FALSE(c.hasStatic("resourcename"));
    EXPECT_EQ(c.get_staticNames(), std::vector<std::string>{"resourceName"});
    auto v = c.getStatic("resourceName");
    ASSERT_TRUE(v);
    // The prefix ends in one underscore and the class name begins with two, hence three in a row.
    EXPECT_EQ(std::get<std::string>(*v), "__ASSET__:x___ASSET__test_statics_png");
    EXPECT_TRUE(c.setStatic("resourceName", std::string("other")));
    // Looking the class up again by name shows that the write reached the registered entry.
    EXPECT_EQ(std::get<std::string>(*QdrClass::find("__ASSET__test_statics_png")->getStatic("resourceName")),
              "other");
    EXPECT_FALSE(c.setStatic("missing", 1));
    EXPECT_FALSE(c.getStatic("missing"));
    EXPECT_FALSE(blobClass().hasStatic("resourceName"));
}

TEST(QdrClassNamed, RegisteringANameTwiceKeepsTheFirst) {
    const QdrClass& first = assetClass("__ASSET__test_twice_png");
    // The null superclass and creator differ from the first registration, yet the call returns the
    // existing class.
    const QdrClass& again = QdrClass::defineNamed("__ASSET__test_twice_png", nullptr, nullptr);
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(QdrClass::find("__ASSET__test_twice_png"), &first);
}

TEST(QdrClassNamed, ArgumentReads) {
    QdrClass::Args args{1, 2.75, std::string("s"), std::monostate{}, true};
    EXPECT_EQ(QdrClass::argAs<int>(args, 0), 1);
    EXPECT_EQ(QdrClass::argAs<double>(args, 0), 1.0);
    EXPECT_EQ(QdrClass::argAs<int>(args, 1), 2);
    EXPECT_EQ(QdrClass::argAs<std::string>(args, 2), "s");
    EXPECT_FALSE(QdrClass::argAs<int>(args, 2));
    EXPECT_FALSE(QdrClass::argAs<int>(args, 3));
    EXPECT_FALSE(QdrClass::arg(args, 3));
    EXPECT_EQ(QdrClass::argAs<bool>(args, 4), true);
    EXPECT_FALSE(QdrClass::argAs<bool>(args, 5));
    // A NaN reads as an Int the way every conversion does.
    EXPECT_EQ(QdrClass::argAs<int>(QdrClass::Args{std::nan("")}, 0), INT32_MIN);
}

} // namespace

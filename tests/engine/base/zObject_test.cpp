/*
 * Checks the object base: reference counts, names, the lists of living objects, the class
 * registry, copying and the file factory. Three small classes give the contrast the tests need:
 * one flagged shared, a subclass of it without the flag, and a plain one with a script name. Class
 * definitions are static and outlive each test, so a test has to release what it creates, or the
 * counts and lists of a later one are off. The registry, checksum and copy tests use the tArc
 * classes of the arc fixture, and the last test builds a real directory with a zip volume in it.
 */
#include "engine/base/zObject.h"

#include "engine/base/zDisk.h"
#include "tests/engine/base/arc_fixture.h"
#include "tests/engine/base/zipfixture.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace arcfix;

namespace {

class tObjShared : public zCObject {
    zCLASS_DECLARATION(tObjShared)
};
class tObjSharedSub : public tObjShared {
    zCLASS_DECLARATION(tObjSharedSub)
};
class tObjPlain : public zCObject {
    zCLASS_DECLARATION(tObjPlain)
};
// Only the base carries the shared flag. The subclass passes 0, yet its objects go into the base's
// object list and name table.
zCLASS_DEFINITION(tObjShared, zCObject, zCLASS_FLAG_SHARED, 0);
zCLASS_DEFINITION(tObjSharedSub, tObjShared, 0, 0);
zCLASS_DEFINITION_SCRIPT(tObjPlain, zCObject, 0, 0, "C_PLAIN");

} // namespace

TEST(Object, ReferenceCountStartsAtOneAndReleaseDeletesAtZero) {
    // The counter belongs to the class and not to this test, so it is compared with a reading
    // taken first.
    const int before = tObjPlain::classDef.GetNumLivingObjects();
    zCObject* o = new tObjPlain;
    EXPECT_EQ(tObjPlain::classDef.GetNumLivingObjects(), before + 1);
    EXPECT_EQ(o->GetRefCtr(), 1);
    EXPECT_EQ(o->AddRef(), 2);
    // Release returns the count that is left, here 2 - 1 = 1. After the second call the pointer
    // dangles, so from there on only the class counter is read.
    EXPECT_EQ(o->Release(), 1);
    EXPECT_EQ(tObjPlain::classDef.GetNumLivingObjects(), before + 1);
    EXPECT_EQ(o->Release(), 0);
    EXPECT_EQ(tObjPlain::classDef.GetNumLivingObjects(), before) << "deleted, and the delete was counted";
}

TEST(Object, NamesAreUpperCaseAndUniqueAmongLivingObjectsOfASharedClass) {
    LogCapture log;
    auto* a = new tObjShared;
    auto* b = new tObjSharedSub;
    auto* plain1 = new tObjPlain;
    auto* plain2 = new tObjPlain;
    EXPECT_EQ(a->GetObjectName(), zSTRING(""));
    EXPECT_EQ(a->SetObjectName("Rock.3ds"), 1);
    EXPECT_EQ(a->GetObjectName(), zSTRING("ROCK.3DS"));
    EXPECT_EQ(tObjShared::classDef.SearchHashTable("ROCK.3DS"), a);
    EXPECT_EQ(a->GetRefCtr(), 1) << "the search adds no reference";
    EXPECT_EQ(tObjShared::classDef.SearchHashTable("rock.3ds"), nullptr) << "exact, upper case";

    // a subclass object counts as an object of the shared class
    EXPECT_EQ(b->SetObjectName("rock.3DS"), 0);
    // A refused name leaves the old one in place, which is still empty here. The warning gives the
    // object's own class, although the clash is in the table of the base.
    EXPECT_EQ(b->GetObjectName(), zSTRING(""));
    EXPECT_TRUE(
        log.Has("Warn:  0 D: OBJ: SetObjectName() on shared object class 'tObjSharedSub' failed: object with "
                "that name already exists! ROCK.3DS"));
    EXPECT_EQ(b->SetObjectName("tree"), 1);
    EXPECT_EQ(tObjShared::classDef.SearchHashTable("TREE"), b);
    // The lookup finds the object itself here, which must not count as a clash.
    EXPECT_EQ(a->SetObjectName("rock.3ds"), 1) << "its own name again";

    // renaming and dying free the name
    EXPECT_EQ(a->SetObjectName("stone"), 1);
    EXPECT_EQ(tObjShared::classDef.SearchHashTable("ROCK.3DS"), nullptr);
    // This is the last reference, so b is deleted. Its table entry has to go with it: a stale one
    // would point to freed memory and would keep c from taking the name below.
    b->Release();
    EXPECT_EQ(tObjShared::classDef.SearchHashTable("TREE"), nullptr);
    auto* c = new tObjShared;
    EXPECT_EQ(c->SetObjectName("tree"), 1);

    // classes that are not shared have no name table: equal names are fine
    EXPECT_EQ(plain1->SetObjectName("same"), 1);
    EXPECT_EQ(plain2->SetObjectName("same"), 1);
    EXPECT_EQ(tObjPlain::classDef.SearchHashTable("SAME"), nullptr);
    // The casts give the braced list a single element type; the pointers differ in class and the
    // loop could not deduce one.
    for (zCObject* o : {static_cast<zCObject*>(a), static_cast<zCObject*>(c), static_cast<zCObject*>(plain1),
                        static_cast<zCObject*>(plain2)})
        o->Release();
}

TEST(Object, SharedClassesListTheirLivingObjectsInCreationOrder) {
    auto* a = new tObjShared;
    auto* b = new tObjSharedSub;
    auto* c = new tObjShared;
    // A reference and not a copy, so the checks after each Release see the list as it is then.
    const zCArray<zCObject*>& list = tObjShared::classDef.objectList;
    // Exactly three, so no shared object of another test may still live. The ASSERT also stops the
    // test before an index goes past the end.
    ASSERT_EQ(list.GetNum(), 3);
    EXPECT_EQ(list[0], a);
    EXPECT_EQ(list[1], b);
    EXPECT_EQ(list[2], c);
    // The result is the index in the list, 1 for the second object created, and -1 once the object
    // has left it.
    EXPECT_EQ(tObjShared::classDef.SearchObject(b), 1);
    EXPECT_EQ(tObjSharedSub::classDef.objectList.GetNum(), 0) << "the subclass is not flagged shared";
    b->Release();
    ASSERT_EQ(list.GetNum(), 2);
    // Removal closes the gap and keeps the order: a, b, c becomes a, c, so c moves from index 2 to
    // 1.
    EXPECT_EQ(list[1], c);
    EXPECT_EQ(tObjShared::classDef.SearchObject(b), -1);
    a->Release();
    c->Release();
    EXPECT_EQ(list.GetNum(), 0);
}

TEST(ClassDef, RegistryIsSortedByNameAndIdsNeverClamp) {
    LogCapture log;
    // Startup is ended before an id is read: an id is an index into this list, as the GetSafe(id)
    // check below shows, and it holds only while the order stands.
    zCClassDef::EndStartup();
    const int n = zCClassDef::GetNum();
    ASSERT_GT(n, 5);
    // Strictly less, so two classes of the same name fail here just as a wrong order does.
    for (int i = 1; i < n; ++i)
        EXPECT_LT(zCClassDef::classDefList.GetSafe(i - 1)->GetClassName().View(),
                  zCClassDef::classDefList.GetSafe(i)->GetClassName().View());
    const std::uint16_t id = tObjPlain::classDef.GetClassID();
    EXPECT_EQ(zCClassDef::classDefList.GetSafe(id), &tObjPlain::classDef);
    zCObject* made = zCClassDef::CreateNewInstanceID(id);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->_GetClassDef(), &tObjPlain::classDef);
    made->Release();

    // a corrupt id builds nothing (never the last or first class instead)
    EXPECT_EQ(zCClassDef::classDefList.GetSafe(n), nullptr);
    EXPECT_EQ(zCClassDef::classDefList.GetSafe(-1), nullptr);
    // With n classes the valid ids run from 0 to n - 1, so n + 7 is well outside. The caller gets
    // null and the log gets a message.
    EXPECT_EQ(zCClassDef::CreateNewInstanceID(static_cast<std::uint16_t>(n + 7)), nullptr);
    EXPECT_TRUE(log.Has("is outside the class registry"));

    EXPECT_EQ(zCClassDef::GetClassDef("tArcLeaf"), &tArcLeaf::classDef);
    // The plain lookup is exact; only the TypeInsensitive one ignores case.
    EXPECT_EQ(zCClassDef::GetClassDef("tarcleaf"), nullptr);
    EXPECT_EQ(zCClassDef::GetClassDefTypeInsensitive("TARCLEAF"), &tArcLeaf::classDef);
    EXPECT_EQ(zCClassDef::GetClassDef("zCObject")->GetBaseClassDef(), nullptr);
    EXPECT_EQ(tArcLeaf::classDef.GetBaseClassDef(), &tArcAbstract::classDef);
    // An abstract class is in the registry like the others but yields null instead of an object.
    EXPECT_EQ(tArcAbstract::classDef.CreateNewInstance(), nullptr);
    EXPECT_TRUE(tArcAbstract::classDef.IsAbstract());
    EXPECT_EQ(tObjPlain::classDef.GetScriptClassName(), zSTRING("C_PLAIN"));
}

TEST(ClassDef, InheritanceChecksWalkTheBaseChain) {
    struct Case {
        const zCClassDef* base;
        const zCClassDef* cls;
        int expect;
    };
    // The base comes first and the class second. A class counts as its own base, the reversed pair
    // fails, and null on either side gives 0.
    const Case cases[] = {
        {&tArcNode::classDef, &tArcLeaf::classDef, 1},
        {&tArcLeaf::classDef, &tArcNode::classDef, 0},
        {&tArcLeaf::classDef, &tArcLeaf::classDef, 1},
        {&zCObject::classDef, &tObjSharedSub::classDef, 1},
        {&tObjShared::classDef, &tArcNode::classDef, 0},
        {nullptr, &tArcNode::classDef, 0},
        {&tArcNode::classDef, nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zCObject::CheckInheritance(c.base, c.cls), c.expect);
}

TEST(ClassDef, ChecksumIsTheCrc16OfTheArchiveVersionsFromTheRoot) {
    // CRC-16 (reflected 0xA001, start 0) over u16 LE versions: zCObject 0, tArcNode 1,
    // tArcAbstract 3, tArcLeaf 4
    EXPECT_EQ(tArcLeaf::classDef.GetArchiveVersionSum(), 0x5503);
    // The bytes are 00 00 01 00: the first two leave the sum at 0, 01 makes it 0xC0C1 and the last
    // 00 gives 0x9001. A changed version in a base class therefore changes the sum of its
    // subclasses too.
    EXPECT_EQ(tArcNode::classDef.GetArchiveVersionSum(), 0x9001);
    EXPECT_EQ(tArcLeaf::classDef.GetArchiveVersion(), 4);
    EXPECT_TRUE(tArcTransient::classDef.IsTransient());
    EXPECT_FALSE(tArcNode::classDef.IsTransient());
}

TEST(ClassDef, MemStatsCountAClassAndItsSubclasses) {
    int n0 = 0, b0 = 0;
    zCObject::GetMemStats(n0, b0, &tArcNode::classDef);
    auto* a = new tArcNode;
    auto* b = new tArcLeaf;
    auto* c = new tObjPlain;
    int n = 0, bytes = 0;
    zCObject::GetMemStats(n, bytes, &tArcNode::classDef);
    // The leaf counts for tArcNode because it derives from it; the tObjPlain object does not. The
    // bytes grow by the real size of each class, not by twice the base size.
    EXPECT_EQ(n, n0 + 2);
    EXPECT_EQ(bytes, b0 + static_cast<int>(sizeof(tArcNode) + sizeof(tArcLeaf)));
    int all = 0, allBytes = 0;
    zCObject::GetMemStats(all, allBytes, nullptr);
    // Null asks for all classes, so the tObjPlain object adds at least one more. Other living
    // objects may raise it further, hence no exact number.
    EXPECT_GE(all, n + 1);
    a->Release();
    b->Release();
    c->Release();
}

TEST(Object, CreateCopyCopiesTheArchivedStateAndOwnedObjects) {
    tArcNode* g = MakeGraph();
    g->kids[1]->SetObjectName(""); // a shared object's name is unique, so the copy could not keep it
    zCObject* copy = g->CreateCopy();
    ASSERT_NE(copy, nullptr);
    auto* c = static_cast<tArcNode*>(copy);
    EXPECT_EQ(copy->GetRefCtr(), 1);
    EXPECT_EQ(c->i, g->i);
    EXPECT_EQ(c->s, g->s);
    ASSERT_EQ(c->kids.size(), 6u);
    EXPECT_NE(c->kids[0], g->kids[0]) << "owned objects are copied";
    // In the graph kids[0] and kids[2] are one object. The copy has to hold one new object in both
    // places, not two equal ones.
    EXPECT_EQ(c->kids[2], c->kids[0]) << "and keep their sharing";
    EXPECT_EQ(static_cast<tArcLeaf*>(c->kids[0])->leafOnly, 77);
    copy->Release();
    g->Release();

    zCObject plain; // zCObject itself cannot be created by name
    // The object lives on the stack. With a count of 100 a Release during the failed copy cannot
    // reach 0 and delete it.
    plain.refCtr = 100;
    EXPECT_EQ(plain.CreateCopy(), nullptr);
}

TEST(Object, ClassHierarchyIsLoggedAsATree) {
    LogCapture log;
    zCObject::PrintClassHierarchy();
    // 0 stands for not found, so the checks below want each class after the first log line. A
    // deeper class has a wider indent, and the search also matches the end of a longer indent, so
    // it is the order of the lines that shows the leaf below its base.
    std::size_t abstractAt = 0, leafAt = 0;
    for (std::size_t i = 0; i < log.lines.size(); ++i) {
        if (log.lines[i].find("  tArcAbstract (") != std::string::npos) abstractAt = i;
        if (log.lines[i].find("    tArcLeaf (") != std::string::npos) leafAt = i;
    }
    EXPECT_GT(abstractAt, 0u);
    EXPECT_GT(leafAt, abstractAt);
    EXPECT_TRUE(log.Has("tArcTransient (living: 0"));
    EXPECT_TRUE(log.Has(", transient)"));
}

TEST(Object, TheDefaultFactoryIsInstalled) {
    ASSERT_NE(zfactory, nullptr);
    EXPECT_EQ(zfactory->_GetClassDef(), &zCObjectFactory::classDef);
}

TEST(Object, TheFactoryMakesUnopenedFilesThatSeeTheVolumes) {
    FileRoot root("obj_zfile");
    std::filesystem::create_directories(root.Host("Scripts"));
    std::filesystem::create_directories(root.Host("Data"));
    testsupport::WriteFileBytes(root.Host("Scripts/Menu.d"), "plain");
    testsupport::WriteFileBytes(root.Host("Data/Base.zip"),
                                zipfixture::Zip({{"Presets/Cams.yrv", "packed"}}));
    ASSERT_TRUE(zFILE_VDFS::InitFileSystem());

    zFILE::SetCurrentDirectory("\\scripts\\");
    zFILE* f = zfactory->CreateZFile("menu.D"); // relative to the current directory of now
    zFILE::SetCurrentDirectory("\\");
    ASSERT_NE(dynamic_cast<zFILE_VDFS*>(f), nullptr);
    EXPECT_FALSE(f->IsOpened());
    // The path was fixed at creation: going back to the root directory since then has not moved
    // it. It is upper case, while the file on disk is Scripts/Menu.d, so opening it has to ignore
    // case.
    EXPECT_EQ(f->GetFullPath(), zSTRING("\\SCRIPTS\\MENU.D"));
    ASSERT_EQ(f->Open(false), zFILE_OK);
    EXPECT_EQ(f->Size(), 5);
    // The caller owns what the factory returns.
    delete f;

    // No such file lies on disk; it is found only inside Base.zip.
    zFILE* p = zfactory->CreateZFile("\\presets\\cams.yrv");
    EXPECT_TRUE(p->Exists());
    ASSERT_EQ(p->Open(false), zFILE_OK);
    // One byte more than is read, so the zero at the end makes it a string for the comparison.
    char b[7] = {0};
    EXPECT_EQ(p->Read(b, 6), 6);
    EXPECT_STREQ(b, "packed");
    delete p; // closes
}

#include "tui/objects/stream.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>

#include "support/temp_dir.h"

namespace {

// Uses EXPECT and not ASSERT for the status, because ASSERT can only be used in functions that
// return void.
std::string Written(const std::function<void(TStream&)>& write) {
  TMemoryStream s;
  write(s);
  EXPECT_TRUE(s.Ok());
  return s.Bytes();
}

// --- the byte format of fields ---

struct FieldCase {
  const char* Name;
  std::function<void(TStream&)> Write;
  // Bytes with a zero among them need the constructor that takes a length: a plain literal ends at
  // its first zero, so "\x00\x00\x00\x80" would arrive empty without its 4.
  std::string Bytes;
  // What reading the bytes back gives, as text.
  std::function<std::string(TStream&)> Read;
  std::string Value;
};

// An int64_t holds both ends of the ranges tested, -2147483648 and 4294967295, and makes an 8-bit
// value print as a number and not as a character.
std::string Num(int64_t v) {
  return std::to_string(v);
}

class StreamFields : public ::testing::TestWithParam<FieldCase> {};

// The reader gets c.Bytes and not what the writer made. The check of Remaining catches a reader
// that gives the right value but leaves padding behind, which would shift the fields that follow.
TEST_P(StreamFields, WriteExactBytesAndReadThemBack) {
  const FieldCase& c = GetParam();
  EXPECT_EQ(Written(c.Write), c.Bytes) << c.Name;
  TMemoryStream in(c.Bytes);
  EXPECT_EQ(c.Read(in), c.Value) << c.Name;
  EXPECT_TRUE(in.Ok()) << c.Name;
  EXPECT_EQ(in.Remaining(), 0u) << c.Name;
}

// Longer than the 255 that a one-byte count can express, so writing it has to cut 45 bytes.
const std::string kLong(300, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases,
    StreamFields,
    ::testing::Values(
        FieldCase{"8-bit", [](TStream& s) { s.Write8(0xAB); }, "\xAB",
                  [](TStream& s) { return Num(s.Read8()); }, "171"},
        FieldCase{"16-bit low byte first",
                  [](TStream& s) { s.Write16(0x1234); }, "\x34\x12",
                  [](TStream& s) { return Num(s.Read16()); }, "4660"},
        FieldCase{"signed 16-bit", [](TStream& s) { s.WriteInt16(-2); },
                  "\xFE\xFF", [](TStream& s) { return Num(s.ReadInt16()); },
                  "-2"},
        FieldCase{"16-bit with the high bit",
                  [](TStream& s) { s.Write16(0x8001); },
                  std::string("\x01\x80", 2),
                  [](TStream& s) { return Num(s.Read16()); }, "32769"},
        FieldCase{"32-bit low byte first",
                  [](TStream& s) { s.Write32(0x12345678); }, "\x78\x56\x34\x12",
                  [](TStream& s) { return Num(s.Read32()); }, "305419896"},
        FieldCase{"signed 32-bit", [](TStream& s) { s.WriteInt32(INT32_MIN); },
                  std::string("\x00\x00\x00\x80", 4),
                  [](TStream& s) { return Num(s.ReadInt32()); }, "-2147483648"},
        FieldCase{"unsigned 32-bit stays unsigned",
                  [](TStream& s) { s.Write32(0xFFFFFFFF); }, "\xFF\xFF\xFF\xFF",
                  [](TStream& s) { return Num(s.Read32()); }, "4294967295"},
        FieldCase{"counted string", [](TStream& s) { s.WriteStr("abc"); },
                  "\x03"
                  "abc",
                  [](TStream& s) { return s.ReadStr(); }, "abc"},
        FieldCase{"empty string", [](TStream& s) { s.WriteStr(""); },
                  std::string(1, '\0'), [](TStream& s) { return s.ReadStr(); },
                  ""},
        FieldCase{
            "string keeps 255 bytes", [](TStream& s) { s.WriteStr(kLong); },
            "\xFF" + std::string(255, 'x'),
            [](TStream& s) { return s.ReadStr(); }, std::string(255, 'x')},
        FieldCase{"fixed field padded with zeros",
                  [](TStream& s) { s.WriteFixedStr("ab", 6); },
                  std::string("\x02"
                              "ab\0\0\0",
                              6),
                  [](TStream& s) { return s.ReadFixedStr(6); }, "ab"},
        FieldCase{"fixed field keeps what fits",
                  [](TStream& s) { s.WriteFixedStr("abcdef", 4); },
                  "\x03"
                  "abc",
                  [](TStream& s) { return s.ReadFixedStr(4); }, "abc"},
        FieldCase{"80-byte field of a short string",
                  [](TStream& s) { s.WriteFixedStr("C:\\CAT", 80); },
                  "\x06"
                  "C:\\CAT" +
                      std::string(73, '\0'),
                  [](TStream& s) { return s.ReadFixedStr(80); }, "C:\\CAT"},
        FieldCase{"field of 300 bytes holds 255",
                  [](TStream& s) { s.WriteFixedStr(kLong, 300); },
                  "\xFF" + std::string(255, 'x') + std::string(44, '\0'),
                  [](TStream& s) { return s.ReadFixedStr(300); },
                  std::string(255, 'x')},
        FieldCase{"field of one byte",
                  [](TStream& s) { s.WriteFixedStr("abc", 1); },
                  std::string(1, '\0'),
                  [](TStream& s) { return s.ReadFixedStr(1); }, ""},
        FieldCase{"field of no bytes",
                  [](TStream& s) { s.WriteFixedStr("abc", 0); }, "",
                  [](TStream& s) { return s.ReadFixedStr(0); }, ""}));

// The field is 6 bytes: the count 2, "ab" and the leftover "XYZ". All 6 must be consumed although
// only two letters count, or the next read would give 'X' and not '!'.
TEST(FixedFields, ReadingIgnoresTheBytesAfterTheString) {
  TMemoryStream in(
      std::string("\x02"
                  "abXYZ!",
                  7));
  EXPECT_EQ(in.ReadFixedStr(6), "ab");
  EXPECT_EQ(in.Read8(), '!');
  EXPECT_TRUE(in.Ok());
}

// --- errors ---

TEST(StreamErrors, AReadPastTheEndStaysAndLaterReadsGiveZeros) {
  TMemoryStream in("\x01\x02\x03\x04\x05");
  // Takes two of the five bytes and leaves three.
  EXPECT_EQ(in.Read16(), 0x0201);
  EXPECT_EQ(in.Read32(), 0u) << "3 bytes left for a 4-byte number";
  EXPECT_EQ(in.Status(), stReadError);
  // Three bytes are left and one would do, but the failed read before has already set the status,
  // and that alone decides.
  EXPECT_EQ(in.Read8(), 0) << "the bytes still there are not read";
  EXPECT_EQ(in.ReadStr(), "");
  EXPECT_EQ(in.ReadFixedStr(3), "");
  EXPECT_EQ(in.Get(), nullptr);
  EXPECT_EQ(in.Status(), stReadError);
  // A second error changes neither the status nor the info, which stays 0 and does not become 7.
  in.Error(stFormatError, 7);
  EXPECT_EQ(in.Status(), stReadError) << "the first error is the one kept";
  EXPECT_EQ(in.ErrorInfo(), 0);
}

TEST(StreamErrors, WritesAfterAnErrorDoNothing) {
  TMemoryStream out;
  out.Write8(1);
  out.Error(stWriteError, 28);
  out.Write16(0xFFFF);
  out.WriteStr("abc");
  // On a stream without an error this would add the two zero bytes of a stored null.
  out.Put(nullptr);
  EXPECT_EQ(out.Bytes(), "\x01");
  EXPECT_EQ(out.Status(), stWriteError);
  EXPECT_EQ(out.ErrorInfo(), 28);
}

TEST(StreamErrors, DamagedStringsGiveEmptyStrings) {
  // The count promises 5 bytes and 2 follow. The stream ends too early, which is a read error, and
  // the two letters are not handed out as a partial string.
  TMemoryStream cut(
      "\x05"
      "ab");
  EXPECT_EQ(cut.ReadStr(), "");
  EXPECT_EQ(cut.Status(), stReadError);

  // A field of 4 has 3 bytes after its count. The stream holds enough bytes for a string of 5, so
  // nothing runs out; it is the count that contradicts the field, hence a format error.
  TMemoryStream beyondField(
      "\x05"
      "abcdefgh");
  EXPECT_EQ(beyondField.ReadFixedStr(4), "") << "length 5 in 3 bytes";
  EXPECT_EQ(beyondField.Status(), stFormatError);
}

// --- objects ---

// Counts the objects alive, so that a failed load shows what it left.
int liveObjects = 0;

// Copying is deleted because a compiler-made copy constructor would not raise the count while the
// copy's destructor would still lower it.
struct Counted : TStreamable {
  Counted() { ++liveObjects; }
  ~Counted() override { --liveObjects; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
};

// A number, then optionally another node inside it.
struct Node : Counted {
  int32_t Value = 0;
  // Owned by this node, so dropping the outermost node of a half-loaded chain frees the rest. Null
  // ends the chain.
  std::unique_ptr<Node> Child;
};

struct Other : Counted {};
// Left out of RegisterTestTypes, so the stream has no number to write for it.
struct Unregistered : Counted {};

// In the byte strings below, 900 is 0x0384 and appears as 84 03, 901 as 85 03 and 902 as 86 03.
constexpr uint16_t kNodeType = 900;
constexpr uint16_t kOtherType = 901;
// A loader that gives up without saying why.
constexpr uint16_t kSilentType = 902;
struct Silent : Counted {};

// Writes the data only: the type number in front of it comes from the Put that called this. The
// static_cast relies on the stream choosing this function by the object's registered class.
void StoreNode(TStream& s, const TStreamable& object) {
  const auto& node = static_cast<const Node&>(object);
  s.WriteInt32(node.Value);
  // Goes back into Put for the child, which writes the child's own number and data, or two zero
  // bytes when there is none.
  s.Put(node.Child.get());
}

// Reads in the order StoreNode writes. It does not look at the status: when the child fails, GetAs
// gives null and the half-built node is still returned, and the tests expect the outer Get to
// destroy it and give null.
std::unique_ptr<TStreamable> LoadNode(TStream& s) {
  auto node = std::make_unique<Node>();
  node->Value = s.ReadInt32();
  node->Child = s.GetAs<Node>();
  return node;
}

// Runs before each object test in the same process, so it depends on repeated identical
// registrations being accepted.
void RegisterTestTypes() {
  RegisterType({kNodeType, typeid(Node), LoadNode, StoreNode});
  // Neither function touches the stream, so a stored Other is just its type number.
  RegisterType({kOtherType, typeid(Other),
                [](TStream&) -> std::unique_ptr<TStreamable> {
                  return std::make_unique<Other>();
                },
                [](TStream&, const TStreamable&) {}});
  RegisterType(
      {kSilentType, typeid(Silent),
       [](TStream&) -> std::unique_ptr<TStreamable> { return nullptr; },
       [](TStream&, const TStreamable&) {}});
}

struct StreamObjects : ::testing::Test {
  void SetUp() override {
    // The registry outlives a test, but the count is reset so that a leak in one test is not
    // charged to the next.
    RegisterTestTypes();
    liveObjects = 0;
  }
  // Runs after the locals of the test body are gone, so whatever is still counted here has no
  // owner left.
  void TearDown() override { EXPECT_EQ(liveObjects, 0) << "objects leaked"; }

  // A chain of depth nodes, valued 1, 2, ... from the outside in.
  static std::unique_ptr<Node> Chain(int depth) {
    // Built from the inside out, since a node has to own its child. For depth 2 the node valued 2
    // is made first with no child, then the node valued 1 takes it. A depth of 0 gives null.
    std::unique_ptr<Node> inner;
    for (int v = depth; v >= 1; --v) {
      auto node = std::make_unique<Node>();
      node->Value = v;
      node->Child = std::move(inner);
      inner = std::move(node);
    }
    return inner;
  }
  // Only looks at the object; the caller keeps ownership. Null is allowed and gives the two zero
  // bytes.
  static std::string Stored(const TStreamable* object) {
    TMemoryStream out;
    out.Put(object);
    EXPECT_TRUE(out.Ok());
    return out.Bytes();
  }
};

TEST_F(StreamObjects, PutWritesTheTypeNumberThenTheData) {
  const std::unique_ptr<Node> chain = Chain(2);
  // 84 03 is the type number 900, then the value 1 in four bytes, the same again with the value 2,
  // and 00 00 for the missing child: 6 + 6 + 2 = 14 bytes.
  EXPECT_EQ(Stored(chain.get()), std::string("\x84\x03\x01\x00\x00\x00"
                                             "\x84\x03\x02\x00\x00\x00"
                                             "\x00\x00",
                                             14));
  TMemoryStream in(Stored(chain.get()));
  const std::unique_ptr<Node> back = in.GetAs<Node>();
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(in.Ok());
  EXPECT_EQ(back->Value, 1);
  ASSERT_NE(back->Child, nullptr);
  EXPECT_EQ(back->Child->Value, 2);
  EXPECT_EQ(back->Child->Child, nullptr);
}

TEST_F(StreamObjects, NullIsTheNumberZeroAlone) {
  EXPECT_EQ(Stored(nullptr), std::string(2, '\0'));
  TMemoryStream in(std::string(2, '\0'));
  EXPECT_EQ(in.Get(), nullptr);
  // The first Get used both bytes, so this null comes from a failed read and not from a stored
  // null. The fresh stream below separates the two.
  EXPECT_EQ(in.GetAs<Node>(), nullptr);
  EXPECT_EQ(in.Status(), stReadError) << "the second Get had no bytes";
  TMemoryStream once(std::string(2, '\0'));
  EXPECT_EQ(once.GetAs<Node>(), nullptr);
  EXPECT_TRUE(once.Ok()) << "a stored null is no error";
}

TEST_F(StreamObjects, AnUnregisteredClassIsAPutError) {
  TMemoryStream out;
  // A byte written beforehand shows that the refused Put leaves earlier output alone and adds
  // nothing, not even a type number.
  out.Write8(7);
  const Unregistered object;
  out.Put(&object);
  EXPECT_EQ(out.Status(), stPutError);
  EXPECT_EQ(out.Bytes(), "\x07") << "nothing of the object is written";

  // The class is looked up by the object's exact dynamic type. Storing a Derived as a Node would
  // bring it back as the wrong class.
  struct Derived : Node {};
  auto outer = std::make_unique<Node>();
  outer->Child = std::make_unique<Derived>();
  TMemoryStream derived;
  derived.Put(outer.get());
  EXPECT_EQ(derived.Status(), stPutError)
      << "a class derived from a registered one is not registered itself";
}

TEST_F(StreamObjects, AnUnknownTypeNumberIsAGetError) {
  // E7 03 is 999, a number that no class here has. It comes back as the error's info.
  TMemoryStream in(std::string("\xE7\x03\x01\x02", 4));
  EXPECT_EQ(in.Get(), nullptr);
  EXPECT_EQ(in.Status(), stGetError);
  EXPECT_EQ(in.ErrorInfo(), 999);

  // Inside another object: the outer node is destroyed with it.
  TMemoryStream inner(std::string("\x84\x03\x05\x00\x00\x00\xE7\x03", 8));
  EXPECT_EQ(inner.Get(), nullptr);
  EXPECT_EQ(inner.Status(), stGetError);
}

TEST_F(StreamObjects, GetAsRefusesAnObjectOfAnotherClass) {
  const Other other;
  // Stored as 85 03. The number is known and the load itself works; it is the class asked for that
  // does not fit.
  TMemoryStream in(Stored(&other));
  EXPECT_EQ(in.GetAs<Node>(), nullptr);
  EXPECT_EQ(in.Status(), stGetError);

  // The node's child must be a node.
  TMemoryStream nested(std::string("\x84\x03\x05\x00\x00\x00\x85\x03", 8));
  // The outer node has its number and the value 5, then 85 03 names an Other where LoadNode asks
  // for a Node. The inner refusal has to spoil the outer object too.
  EXPECT_EQ(nested.Get(), nullptr);
  EXPECT_EQ(nested.Status(), stGetError);
}

TEST_F(StreamObjects, ALoaderThatGivesNullIsAGetError) {
  // The loader gives null without setting an error, so the stream has to set one itself. Otherwise
  // the result would look like a stored null.
  TMemoryStream in("\x86\x03");
  EXPECT_EQ(in.Get(), nullptr);
  EXPECT_EQ(in.Status(), stGetError);
  EXPECT_EQ(in.ErrorInfo(), kSilentType);
}

TEST_F(StreamObjects, EveryCutOfAStoredChainIsAReadErrorAndNoObject) {
  // Five nodes of 6 bytes and the closing null make 32 bytes. The temporary chain is destroyed at
  // the end of this statement, so liveObjects is 0 again before the loop looks at it.
  const std::string bytes = Stored(Chain(5).get());
  // Stops at 31 bytes, half of the closing null; all 32 would load. The cuts fall inside type
  // numbers, inside values and between objects.
  for (size_t n = 0; n < bytes.size(); ++n) {
    TMemoryStream in(bytes.substr(0, n));
    EXPECT_EQ(in.Get(), nullptr) << n;
    EXPECT_EQ(in.Status(), stReadError) << n;
    EXPECT_EQ(liveObjects, 0) << n;
  }
}

TEST_F(StreamObjects, NestingBeyondTheLimitIsAFormatError) {
  // The innermost node still asks for its child and reads a null one step further in. That null
  // must not count as a level, or a chain of exactly the limit would fail.
  TMemoryStream deepest(Stored(Chain(TStream::kMaxObjectDepth).get()));
  const std::unique_ptr<Node> loaded = deepest.GetAs<Node>();
  EXPECT_NE(loaded, nullptr);
  EXPECT_TRUE(deepest.Ok());

  // Stored checks that writing succeeds, so a chain one level too deep can be written and is
  // refused only when it is read.
  TMemoryStream tooDeep(Stored(Chain(TStream::kMaxObjectDepth + 1).get()));
  EXPECT_EQ(tooDeep.Get(), nullptr);
  EXPECT_EQ(tooDeep.Status(), stFormatError);

  // Thousands of levels written by hand end the same way, without using
  // the stack up.
  std::string hostile;
  // One round adds a node valued 0 whose child is the next round's node. No closing null follows,
  // so a reader that went all the way down would end in a read error; the format error shows that
  // the depth stopped it.
  for (int i = 0; i < 100000; ++i)
    hostile += std::string("\x84\x03\0\0\0\0", 6);
  TMemoryStream in(hostile);
  EXPECT_EQ(in.Get(), nullptr);
  EXPECT_EQ(in.Status(), stFormatError);
}

TEST_F(StreamObjects, RegisteringTheSamePairAgainChangesNothing) {
  RegisterTestTypes();
  const std::unique_ptr<Node> chain = Chain(1);
  TMemoryStream in(Stored(chain.get()));
  EXPECT_NE(in.GetAs<Node>(), nullptr);
}

using StreamObjectsDeathTest = StreamObjects;

// GoogleTest runs suites whose names end in DeathTest before the others.
TEST_F(StreamObjectsDeathTest, AClashingRegistrationEndsTheProgram) {
  auto load = [](TStream&) -> std::unique_ptr<TStreamable> { return {}; };
  auto store = [](TStream&, const TStreamable&) {};
  // The number belongs to Node already. The two checks after it take a class that has another
  // number, and the number 0, which stands for null. EXPECT_DEATH runs the call in a child
  // process, so this process's registry stays as it was.
  EXPECT_DEATH(RegisterType({kNodeType, typeid(Unregistered), load, store}),
               "clashes");
  EXPECT_DEATH(RegisterType({903, typeid(Node), load, store}), "clashes");
  EXPECT_DEATH(RegisterType({0, typeid(Unregistered), load, store}), "clashes");
}

// --- files ---

struct BufStreamFiles : ::testing::Test {
  TempDir dir;
  // Initialised from dir, which therefore has to be declared before it.
  std::string path = dir / "desk.dsk";
};

TEST_F(BufStreamFiles, ReadsThroughASmallBufferNoFurtherThanTheFileHeld) {
  std::string content;
  for (int i = 0; i < 1000; ++i)
    content += static_cast<char>(i * 7);
  TMemoryStream out;
  out.Write32(0xCAFEF00D);
  out.WriteBytes(content.data(), content.size());
  out.WriteStr("end");
  WriteBytes(path, out.Bytes());

  TBufStream in(path, stOpenRead, 7);
  ASSERT_TRUE(in.Ok());
  {
    // What is added after the open is not read.
    std::ofstream grow(path, std::ios::app | std::ios::binary);
    grow << "efgh";
  }
  EXPECT_EQ(in.GetSize(), 4 + content.size() + 4);
  EXPECT_EQ(in.Read32(), 0xCAFEF00D);
  std::string back(content.size(), '\0');
  in.ReadBytes(back.data(), back.size());
  EXPECT_EQ(back, content);
  EXPECT_EQ(in.ReadStr(), "end");
  EXPECT_TRUE(in.Ok());
  EXPECT_EQ(in.Remaining(), 0u);
  in.Read8();
  EXPECT_EQ(in.Status(), stReadError);
}

TEST_F(BufStreamFiles, WhatCannotBeOpenedIsAnInitError) {
  struct Case {
    std::string Path;
    uint16_t Mode;
    int Errno;
  };
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  WriteBytes(path, "abcd");
  const Case cases[] = {
      {dir / "missing", stOpenRead, ENOENT},
      {dir.Path(), stOpenRead, EISDIR},
      // A FIFO without a writer would block a plain open and read.
      {dir / "fifo", stOpenRead, EINVAL},
      // A device is not even opened.
      {"/dev/zero", stOpenRead, EINVAL},
      // Reading is the one mode.
      {path, 0x3C00, EINVAL},
  };
  for (const Case& c : cases) {
    TBufStream s(c.Path, c.Mode, 64);
    EXPECT_EQ(s.Status(), stInitError) << c.Path;
    EXPECT_EQ(s.ErrorInfo(), c.Errno) << c.Path;
    EXPECT_EQ(s.Read8(), 0);
    s.Close();
    EXPECT_EQ(s.Status(), stInitError) << c.Path;
  }
}

TEST_F(BufStreamFiles, AWriteOrAReadAfterCloseIsAnAccessError) {
  WriteBytes(path, "abcd");
  TBufStream in(path, stOpenRead, 64);
  in.Write8(1);
  EXPECT_EQ(in.Status(), stError);

  TBufStream closed(path, stOpenRead, 64);
  closed.Close();
  EXPECT_TRUE(closed.Ok());
  closed.Read8();
  EXPECT_EQ(closed.Status(), stError);
}

}  // namespace

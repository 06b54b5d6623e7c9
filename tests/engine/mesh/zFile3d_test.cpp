/*
 * Tests the chunked binary file zCFileBIN byte by byte. Chunk builds a chunk by hand, independent
 * of the class, and serves both as the expected result of writing and as crafted input for
 * reading. Written runs a writer and returns the finished file, while Walk runs the usual loop of
 * open chunk and skip chunk. The later tests cover source stamps, attached, discarded and failed
 * files, and the byte streams that bounding boxes are stored through.
 */
#include "tests/engine/mesh/mesh_support.h"

#include <chrono>

namespace {

using Bytes = std::string;

// A chunk is a two-byte id and a four-byte length, both little-endian, then the data. The length
// is given apart from the data so that a test can state a false one. Chunk(0xA000, 10, ten) starts
// with 00 A0 0A 00 00 00.
Bytes Chunk(std::uint16_t id, std::uint32_t len, const Bytes& data) {
    Bytes b;
    b += static_cast<char>(id & 0xFF);
    b += static_cast<char>(id >> 8);
    for (int i = 0; i < 4; ++i)
        b += static_cast<char>((len >> (8 * i)) & 0xFF);
    return b + data;
}

struct FileBinTest : MeshTest {
    // Writes through BinCreate and returns the file's bytes.
    template <class F> Bytes Written(const char* name, F body, const char* hostName = nullptr) {
        zCFileBIN f;
        EXPECT_EQ(f.BinCreate(name), 1);
        body(f);
        EXPECT_EQ(f.BinClose(), 1);
        // The file is read only after BinClose, which patches the last length and puts the file
        // under its name. An engine path with backslashes needs hostName, the same file as a path
        // below the scratch root.
        return Read(hostName ? hostName : name);
    }
    // The ids the reading loop meets, in order.
    std::vector<int> Walk(const char* name) {
        std::vector<int> ids;
        zCFileBIN f(name);
        EXPECT_TRUE(f.BinExists());
        EXPECT_EQ(f.BinOpen(), 1);
        // The guard ends the loop after 100 chunks, so a reader that fails to advance gives a
        // wrong list instead of a hanging test.
        for (int guard = 0; !f.BinEof() && guard < 100; ++guard) {
            std::uint16_t id = 0;
            std::int32_t len = 0;
            if (!f.BinOpenChunk(id, len)) break;
            // Noted before the skip, so a chunk whose header is whole counts even if its data is
            // cut short.
            ids.push_back(id);
            f.BinSkipChunk();
        }
        return ids;
    }
};

TEST_F(FileBinTest, ChunkLengthsArePatchedWhenTheNextChunkStartsOrTheFileCloses) {
    const Bytes ten(10, 'x'), four(4, 'y'), three(3, 'z');
    EXPECT_EQ(Written("a.bin",
                      [](zCFileBIN& f) {
                          f.BinStartChunk(0xA000);
                          f.BinEndChunk();
                      }),
              Chunk(0xA000, 0, ""))
        << "an empty chunk has length 0";
    // No BinEndChunk here: starting 0xB000 has to patch the 10 into the first header, and closing
    // the file patches the 4 into the second.
    EXPECT_EQ(Written("b.bin",
                      [&](zCFileBIN& f) {
                          f.BinStartChunk(0xA000);
                          f.BinWrite(ten.data(), 10);
                          f.BinStartChunk(0xB000);
                          f.BinWrite(four.data(), 4);
                      }),
              Chunk(0xA000, 10, ten) + Chunk(0xB000, 4, four));
    EXPECT_EQ(Written("c.bin",
                      [&](zCFileBIN& f) {
                          f.BinStartChunk(0xA000);
                          f.BinWrite(ten.data(), 10);
                          f.BinEndChunk();
                          f.BinWrite(three.data(), 3);
                      }),
              Chunk(0xA000, 13, ten + three))
        << "bytes after BinEndChunk still count to the open chunk";
    // The data takes 4 + 4 + 2 + 1 + 3 + 1 = 15 bytes, the empty string being a lone line feed.
    // The expected literal needs its explicit length because it contains zero bytes, and it is
    // split before "ab" because those letters would otherwise be read as more hex digits of the
    // \x07 escape.
    EXPECT_EQ(Written("d.bin",
                      [](zCFileBIN& f) {
                          f.BinStartChunk(0x1234);
                          f.BinWriteInt(-2);
                          f.BinWriteFloat(1.0f);
                          f.BinWriteWord(0xBEEF);
                          f.BinWriteByte(7);
                          f.BinWriteString("ab");
                          f.BinWriteString("");
                      }),
              Chunk(0x1234, 15,
                    Bytes("\xFE\xFF\xFF\xFF\x00\x00\x80\x3F\xEF\xBE\x07"
                          "ab\n\n",
                          15)))
        << "little-endian values, strings with their line feed";
}

TEST_F(FileBinTest, ReadingLoopSkipsUnknownChunksAndStopsAtCutOrOverlongChunks) {
    // Each case is a raw file and the ids that Walk should return from it. A length that is too
    // large still yields the chunk's id, then the skip finds the end of the file, so nothing
    // behind it is met. The value 0xFFFFFFFF would be -1 in the signed length, and it must not
    // send the reader backwards. The last two cases hold one byte of an id, and a whole id with
    // two of the four length bytes; neither counts as a chunk.
    const struct {
        const char* what;
        Bytes file;
        std::vector<int> ids;
    } cases[] = {
        {"two chunks", Chunk(1, 2, "ab") + Chunk(2, 0, ""), {1, 2}},
        {"empty file", "", {}},
        {"length past the end", Chunk(1, 2, "ab") + Chunk(2, 1000, "xy"), {1, 2}},
        {"huge length", Chunk(1, 0xFFFFFFFFu, "abc") + Chunk(2, 0, ""), {1}},
        {"cut inside the id", Chunk(1, 0, "") + Bytes("\x05", 1), {1}},
        {"cut inside the length", Chunk(1, 0, "") + Bytes("\x05\x00\x01\x00", 4), {1}},
    };
    for (const auto& c : cases) {
        Write("walk.bin", c.file);
        EXPECT_EQ(Walk("walk.bin"), c.ids) << c.what;
    }
}

TEST_F(FileBinTest, ReadsAreBoundedByTheFileAndTheChunkSource) {
    // The first chunk holds the integer 42 and two loose bytes, the second a string ending in a
    // carriage return and a line feed.
    Write("r.bin", Chunk(1, 6,
                         Bytes("\x2A\x00\x00\x00"
                               "a\r",
                               6)) +
                       Chunk(2, 3, "x\r\n"));
    zCFileBIN f("r.bin");
    ASSERT_EQ(f.BinOpen(), 1);
    std::uint16_t id;
    std::int32_t len;
    ASSERT_TRUE(f.BinOpenChunk(id, len));
    EXPECT_EQ(f.BinChunkRemaining(), 6);
    {
        // The refused read of 7 bytes must consume nothing: 6 remain, and BinReadInt below still
        // finds 42 at the start of the chunk.
        zCFileBINSource src(f);
        std::uint8_t big[7];
        EXPECT_FALSE(src.Read(big, 7)) << "no read past the chunk";
        EXPECT_EQ(src.GetRemaining(), 6u);
    }
    std::int32_t v = 0;
    EXPECT_TRUE(f.BinReadInt(v));
    EXPECT_EQ(v, 42);
    zSTRING s;
    // Drops the two bytes left after the integer; without this the next header would be read from
    // the wrong place.
    f.BinSkipChunk();
    ASSERT_TRUE(f.BinOpenChunk(id, len));
    EXPECT_TRUE(f.BinReadString(s));
    EXPECT_EQ(s, "x") << "trailing carriage returns and the line feed are removed";
    EXPECT_FALSE(f.BinReadString(s)) << "nothing left";
    // A failed read leaves the caller's variable as it was.
    std::int32_t untouched = 5;
    EXPECT_FALSE(f.BinReadInt(untouched));
    EXPECT_EQ(untouched, 5);
    EXPECT_TRUE(f.BinEof());
}

TEST_F(FileBinTest, SourceStampTellsWhetherTheSourceIsNewer) {
    Write("MESHES/SUB/ROCK.3DS", "src");
    const auto srcPath = std::filesystem::path(Host("MESHES/SUB/ROCK.3DS"));
    // The stamp is given a bare file name, so the current directory decides where the search
    // starts; the file itself lies one level down in SUB.
    options.ChangeDir(DIR_MESHES);
    Bytes stamp = Written(
        "\\COMPILED\\S.BIN",
        [](zCFileBIN& f) {
            f.BinStartChunk(1);
            f.BinWriteSrcFileStats("ROCK.3DS"); // found below the current directory
            f.BinWriteSrcFileStats("");
            f.BinWriteSrcFileStats("NOWHERE.3DS");
        },
        "COMPILED/S.BIN");
    // The chunk header takes 6 bytes and each of the three dates 16. The names with their line
    // feeds take 9, 1 and 12, which makes 76 in all. The dates therefore start at 6, 31 and 48.
    // This is an assertion because the fixed offsets below rely on it.
    ASSERT_EQ(stamp.size(), 6u + 3 * 16 + 9 + 1 + 12);
    zFILE_STATS st;
    {
        zFILE_FILE src("\\MESHES\\SUB\\ROCK.3DS");
        ASSERT_EQ(src.GetStats(st), 0);
    }
    // Reads a little-endian word. The casts to unsigned char keep bytes above 0x7F from turning
    // negative where char is signed.
    const auto u16 = [&](std::size_t at) {
        return static_cast<int>(static_cast<unsigned char>(stamp[at]) |
                                static_cast<unsigned char>(stamp[at + 1]) << 8);
    };
    // The year fills two words, low word first: 2024 would be E8 07 00 00. The other parts take
    // one word each from offset 10, and the word at 20 is zero.
    EXPECT_EQ(u16(6) | u16(8) << 16, static_cast<int>(st.modifyDate.year));
    EXPECT_EQ(u16(10), st.modifyDate.month);
    EXPECT_EQ(u16(12), st.modifyDate.day);
    EXPECT_EQ(u16(14), st.modifyDate.hour);
    EXPECT_EQ(u16(16), st.modifyDate.minute);
    EXPECT_EQ(u16(18), st.modifyDate.second);
    EXPECT_EQ(u16(20), 0);
    EXPECT_EQ(stamp.substr(22, 9), "ROCK.3DS\n");
    EXPECT_EQ(stamp.substr(31, 16), Bytes(16, '\0')) << "empty name: zero date";
    EXPECT_EQ(stamp[47], '\n');
    EXPECT_EQ(stamp.substr(48, 16), Bytes(16, '\0')) << "a source that is not found: zero date";

    // Opens the file anew on each call and compares all three stamps in the order they were
    // written, since every comparison reads on from where the last one stopped. The results stand
    // for ROCK.3DS, the empty name and NOWHERE.3DS.
    auto check = [&]() {
        zCFileBIN f("\\COMPILED\\S.BIN");
        EXPECT_EQ(f.BinOpen(), 1);
        std::uint16_t id;
        std::int32_t len;
        f.BinOpenChunk(id, len);
        std::vector<int> r;
        for (int i = 0; i < 3; ++i)
            r.push_back(f.BinReadCompareSrcFileStats());
        return r;
    };
    EXPECT_EQ(check(), (std::vector<int>{1, 1, 1}))
        << "unchanged, empty and missing sources count as current";
    std::error_code ec;
    std::filesystem::last_write_time(srcPath,
                                     std::filesystem::last_write_time(srcPath) - std::chrono::hours(1), ec);
    EXPECT_EQ(check()[0], 1) << "an older source";
    // One hour back and two forward leave the source an hour newer than its stamp. Only the first
    // result changes, as the other two have no source to compare with.
    std::filesystem::last_write_time(srcPath,
                                     std::filesystem::last_write_time(srcPath) + std::chrono::hours(2), ec);
    EXPECT_EQ(check(), (std::vector<int>{0, 1, 1})) << "a newer source makes the compiled file stale";
}

TEST_F(FileBinTest, AttachedFilesStayOpenAndCreatedFilesAppearOnlyWhenComplete) {
    {
        zFILE_FILE own("\\ATTACHED.BIN");
        ASSERT_EQ(own.Create(), 0);
        {
            zCFileBIN f;
            // The inner scope destroys f before the check below, so neither BinClose nor the
            // destructor may close a file that was only attached.
            f.BinSetFile(&own);
            f.BinStartChunk(7);
            f.BinWriteInt(1);
            EXPECT_EQ(f.BinClose(), 1);
        }
        EXPECT_TRUE(own.IsOpened()) << "the caller's file stays open";
        // Six bytes of header and four of data. The position is back at the end although the
        // length was patched near the start.
        EXPECT_EQ(own.Pos(), 10);
        own.Close();
    }
    EXPECT_EQ(Read("ATTACHED.BIN"), Chunk(7, 4, Bytes("\x01\x00\x00\x00", 4)));

    Write("KEEP.BIN", "old");
    {
        zCFileBIN f;
        ASSERT_EQ(f.BinCreate("KEEP.BIN"), 1);
        f.BinStartChunk(1);
        EXPECT_EQ(Read("KEEP.BIN"), "old") << "written beside the name until complete";
        // Marks the output as unusable. BinClose then returns 0, keeps the old file and removes
        // the temporary one, without logging a write error.
        f.BinDiscard();
        EXPECT_EQ(f.BinClose(), 0);
    }
    EXPECT_EQ(Read("KEEP.BIN"), "old") << "an unusable file never replaces the old one";
    EXPECT_FALSE(Logged("could not be written completely")) << "a discarded file is no failed write";
    EXPECT_FALSE(std::filesystem::exists(Host("KEEP.BIN.tmp~")));
    {
        // a compiled-files directory that doesn't exist yet is made
        zCFileBIN f;
        ASSERT_EQ(f.BinCreate("\\NEW\\_COMPILED\\X.BIN"), 1);
        f.BinStartChunk(1);
        EXPECT_EQ(f.BinClose(), 1);
        EXPECT_EQ(Read("NEW/_COMPILED/X.BIN"), Chunk(1, 0, Bytes()));
    }
    {
        // a plain file in the way of the directory: the creation fails and says so
        zCFileBIN f;
        // KEEP.BIN still exists as a plain file from the step above, so no directory of that name
        // can be made. Starting a chunk afterwards must do no harm, and BinClose reports the
        // failure again.
        EXPECT_EQ(f.BinCreate("\\KEEP.BIN\\X.BIN"), 0);
        f.BinStartChunk(1);
        EXPECT_EQ(f.BinClose(), 0);
    }
    EXPECT_TRUE(Logged("cannot create the file"));
}

TEST_F(FileBinTest, BoxesTravelThroughTheByteStreams) {
    zCOBBox3D box;
    box.center = zVEC3(1, 2, 3);
    box.extent = zVEC3(4, 5, 6);
    // The child makes saving and loading go down one level.
    box.childs.InsertEnd(new zCOBBox3D);
    Written("box.bin", [&](zCFileBIN& f) {
        f.BinStartChunk(0xB010);
        zCFileBINSink sink(f);
        box.SaveBIN(sink);
    });
    zCFileBIN f("box.bin");
    ASSERT_EQ(f.BinOpen(), 1);
    std::uint16_t id;
    std::int32_t len;
    ASSERT_TRUE(f.BinOpenChunk(id, len));
    // A box takes 15 four-byte values and one two-byte value, 62 bytes, so the parent and its
    // child make 124.
    EXPECT_EQ(len, 15 * 4 + 2 + 15 * 4 + 2);
    zCFileBINSource src(f);
    zCOBBox3D back;
    // The source is bounded by the open chunk, so loading has to get by with exactly the bytes
    // that SaveBIN wrote.
    ASSERT_TRUE(back.LoadBIN(src));
    EXPECT_EQ(back.center, box.center);
    EXPECT_EQ(back.extent, box.extent);
    EXPECT_EQ(back.GetNumChilds(), 1);
}

} // namespace

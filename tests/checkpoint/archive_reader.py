"""Reads the program's archives (docs/formats/archive.md, docs/formats/savegame-reader.md): the
level states of a save slot (BINARY or BIN_SAFE), its global data "savedat.sav" (BIN_SAFE), its
information "saveinfo.sav" (ASCII) and world files, so that a test can look at the entries the
game wrote.

    arc = archive_reader.read("saves/savegame1/DEMO_LEVEL.sav")
    hero = arc.select("oCNpc[npcInstance=PC_HERO]")   # a chunk by a path
    hero.value("atr0")                                # an entry of it
    arc.value("oCNpc[npcInstance=PC_HERO]/atr0")      # the same in one step
    hero.vob.position, hero.vob.heading()             # the packed vob record, decoded

An archive is a tree of chunks (object chunks, plain chunks, references and nulls), each holding
entries (name, type, value) and further chunks in the order written. BIN_SAFE and ASCII name and
type every entry. BINARY stores bare payloads: a chunk carries its content as bytes. The reader
decodes in BINARY what it knows the layout of: a world's chunks and vob tree, the vob record that
opens every vob of the tree, and a character's entries up to its attributes (SCHEMAS); the rest
of a BINARY chunk stays in chunk.content, and Chunk.decode reads it by a list of entries the
caller knows.

Every reader refuses what does not fit (ValueError), never reads beyond its data.
"""

import math
import re
import struct

TYPES = {1: "string", 2: "int", 3: "float", 4: "byte", 5: "word", 6: "bool", 7: "vec3", 8: "color", 9: "raw",
         10: "rawFloat", 11: "enum"}
OBJECT, REFERENCE, NULL, PLAIN, RAW = 0x20, 0x21, 0x22, 0x23, 0x24
KINDS = {OBJECT: "object", REFERENCE: "reference", NULL: "null", PLAIN: "plain", RAW: "raw"}

# BINARY: the entries of a class after its vob record, as far as a test needs them ("name:type",
# type "chunk" for an object or reference written in between, "*count" repeating an entry by the
# value of an earlier one). The writers are game/npc/oNpc_Archive.cpp and the classes they call.
SCHEMAS = {
    "oCNpc": ["npcInstance:string", "modelScale:vec3", "modelFatness:float", "numOverlays:int",
              "overlay:string*numOverlays", "flags:int", "guild:int", "guildTrue:int", "level:int", "xp:int",
              "xpnl:int", "lp:int", "numTalents:int", "talent:chunk*numTalents", "fightTactic:int",
              "fightMode:int", "wounded:bool", "mad:bool", "madTime:int", "player:bool"]
             + ["atr%d:int" % i for i in range(8)],
}
# the usable objects: the mob's entries, the usable object's, a lockable's, a chest's
MOB = ["focusName:string", "hitpoints:int", "damage:int", "moveable:bool", "takeable:bool", "focusOverride:bool",
       "soundMaterial:enum", "visualDestroyed:string", "owner:string", "ownerGuild:string", "isDestroyed:bool",
       "stateNum:int", "triggerTarget:string", "useWithItem:string", "conditionFunc:string", "onStateFunc:string",
       "rewind:bool", "state:int"]  # state: in a save game
LOCKABLE = MOB + ["locked:bool", "keyInstance:string", "pickLockStr:string"]
SCHEMAS["oCMobDoor"] = LOCKABLE
SCHEMAS["oCMobContainer"] = LOCKABLE + ["contains:string", "NumOfEntries:int"]
SCHEMAS["oCMobFire"] = MOB + ["fireSlot:string", "fireVobtreeName:string"]
# a character's entries after its attributes, to the count of the news it remembers
NPC_REST = (["hc%d:int" % i for i in range(1, 5)] + ["mission%d:int" % i for i in range(5)]
            + ["startAIState:string", "scriptVars:raw", "scriptWp:string", "attitude:int", "tmpAttitude:int",
               "nameNr:int", "spells:raw", "NumOfEntries:int"])
PACKED_SIZE = 83  # bytes of a vob's packed record


class Entry:
    def __init__(self, name, type_name, value):
        self.name, self.type, self.value = name, type_name, value

    def __repr__(self):
        return "%s=%s:%r" % (self.name, self.type, self.value)


class Vob:
    """The packed vob record ("dataRaw", docs/formats/savegame-reader.md): box, position, rotation
    (3 x 3, row by row), flags, and the names written after it."""

    def __init__(self, raw, names):
        if len(raw) != PACKED_SIZE:
            raise ValueError("archive: a vob record of %d bytes" % len(raw))
        f = struct.unpack_from("<18f", raw, 0)
        self.bbox = (f[0:3], f[3:6])
        self.position = f[6:9]
        self.rotation = (f[9:12], f[12:15], f[15:18])
        self.flags = raw[72], raw[73], raw[74]
        self.name = names.get("vobName", "")
        self.preset = names.get("presetName", "")
        self.visual = names.get("visual", "")

    @property
    def at(self):
        """The direction the vob faces (the rotation's third column)."""
        return tuple(self.rotation[r][2] for r in range(3))

    def heading(self):
        """Degrees about the vertical axis, 0 facing +z, 90 facing +x."""
        x, _, z = self.at
        return math.degrees(math.atan2(x, z))


class Chunk:
    """kind: "object", "plain", "reference", "null", "raw" or "root"; for objects also class_name,
    version, checksum and index (a reference's index names the object it stands for)."""

    def __init__(self, kind, name="", class_name="", version=0, checksum=0, index=-1):
        self.kind, self.name, self.class_name = kind, name, class_name
        self.version, self.checksum, self.index = version, checksum, index
        self.items = []  # Entry and Chunk, in the order written
        self.content = b""  # BINARY: the chunk's bytes
        self.decoded = 0  # BINARY: the bytes of content read into items
        self.vob = None  # a vob's decoded record
        self._records = None

    def entries(self):
        return [i for i in self.items if isinstance(i, Entry)]

    def chunks(self):
        return [i for i in self.items if isinstance(i, Chunk)]

    def values(self, name):
        """Every value of the entries of that name in this chunk (not in its chunks), in order."""
        return [e.value for e in self.entries() if e.name == name]

    def value(self, name, default=None):
        v = self.values(name)
        return v[0] if v else default

    def chunk(self, name):
        """The first chunk among this chunk's chunks whose name or class is that, or None."""
        for c in self.chunks():
            if name in (c.name, c.class_name):
                return c
        return None

    def walk(self):
        """This chunk and every chunk below it, depth first in the order written."""
        yield self
        for c in self.chunks():
            yield from c.walk()

    def select(self, path):
        """A chunk by a path below this one (see Archive.select); None when there is none."""
        return _select(self, path, True)

    def decode(self, schema, start=None):
        """BINARY: the content from start (default: where decoding stopped) read by the schema
        (entries as in SCHEMAS or bare type names), appended to items; the entries read."""
        if self._records is None:
            raise ValueError("archive: only a BINARY chunk has content to decode")
        r = _Bytes(self.content, self.decoded if start is None else start)
        out = []
        for item in schema:
            name, _, t = item.rpartition(":")
            t, _, count = t.partition("*")
            times = 1
            if count:
                known = [e.value for e in out if e.name == count] or self.values(count)
                if not known:
                    raise ValueError("archive: no count %r before %r" % (count, name))
                times = known[-1]
                if not 0 <= times <= 100000:
                    raise ValueError("archive: a count of %d" % times)
            for _ in range(times):
                if t == "chunk":
                    self._records.record(r, self)
                    continue
                e = Entry(name or t, t, _payload(r, t))
                self.items.append(e)
                out.append(e)
        self.decoded = r.pos
        return out

    def __repr__(self):
        return "[%s %s %s]" % (self.kind, self.name or "%", self.class_name)


class Archive:
    def __init__(self, header, mode, root, names):
        self.header, self.mode, self.root, self.names = header, mode, root, names

    @property
    def save_game(self):
        return self.header.get("saveGame") == "1"

    def find(self, test):
        """The first chunk (depth first, in the order written) for which test(chunk) holds."""
        for c in self.all():
            if test(c):
                return c
        return None

    def all(self):
        return self.root.walk()

    def select(self, path):
        """A chunk by a path: steps separated by "/", each a chunk's name or class with optional
        filters [entry=value] (several allowed); the first step matches anywhere in the tree
        (depth first), every further step among the chunks of the one before. None when there is
        none: "oCNpc[npcInstance=PC_HERO]", "oCWorld/VobTree", "oCLogManager"."""
        return _select(self.root, path, False)

    def value(self, path, default=None):
        """An entry's value by a path whose last step is the entry's name ("oCNpc[...]/atr0")."""
        head, _, name = path.rpartition("/")
        c = self.select(head) if head else self.root
        return default if c is None else c.value(name, default)


_STEP = re.compile(r"^([^\[\]]*)((?:\[[^\[\]=]+=[^\[\]]*\])*)$")


def _select(top, path, below_only):
    steps = [s for s in path.split("/") if s]
    if not steps:
        return top
    parsed = []
    for s in steps:
        m = _STEP.match(s)
        if not m:
            raise ValueError("archive: a path step %r" % s)
        filters = re.findall(r"\[([^\[\]=]+)=([^\[\]]*)\]", m.group(2))
        parsed.append((m.group(1), filters))

    def fits(c, step):
        name, filters = step
        if name and name not in (c.name, c.class_name):
            return False
        return all(str(c.value(k)) == v for k, v in filters)

    def rest(c, i):
        if i == len(parsed):
            return c
        for child in c.chunks():
            if fits(child, parsed[i]):
                found = rest(child, i + 1)
                if found is not None:
                    return found
        return None

    for c in top.walk():
        if (c is not top or not below_only) and fits(c, parsed[0]):
            found = rest(c, 1)
            if found is not None:
                return found
    return None


class _Bytes:
    def __init__(self, data, start=0, end=None):
        self.data, self.pos, self.end = data, start, len(data) if end is None else end

    def take(self, n):
        if n < 0 or self.pos + n > self.end:
            raise ValueError("archive: %d bytes wanted at %d, the data ends at %d" % (n, self.pos, self.end))
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def left(self):
        return self.end - self.pos


def _payload(r, t):
    if t == "string":
        n = r.u32()
        if n > 16 << 20:
            raise ValueError("archive: a string of %d bytes" % n)
        return r.take(n).decode("latin-1")
    if t in ("int", "bool", "enum"):
        return struct.unpack("<i", r.take(4))[0]
    if t == "float":
        return struct.unpack("<f", r.take(4))[0]
    if t == "byte":
        return r.u8()
    if t == "word":
        return r.u16()
    if t == "vec3":
        return struct.unpack("<3f", r.take(12))
    if t == "color":
        b, g, red, a = r.take(4)
        return (red, g, b, a)
    if t == "raw":
        return r.take(r.u32())
    if t == "rawFloat":
        n = r.u32()
        if n % 4:
            raise ValueError("archive: a float list of %d bytes" % n)
        return struct.unpack("<%df" % (n // 4), r.take(n))
    raise ValueError("archive: no entry type %r" % (t,))


def _header(data):
    """The header lines as a dict and the offset of the body."""
    pos = 3 if data.startswith(b"\xef\xbb\xbf") else 0
    lines = []
    while True:
        nl = data.find(b"\n", pos)
        if nl < 0 or nl - pos > 258:
            raise ValueError("archive: the header has no END line")
        line = data[pos:nl].rstrip(b"\r \t").decode("latin-1")
        pos = nl + 1
        if line == "END":
            break
        lines.append(line)
    if len(lines) < 4 or lines[0] != "Yorvan Archive" or lines[1] != "ver 1":
        raise ValueError("archive: not an archive (%r)" % lines[:2])
    header = {"class": lines[2], "mode": lines[3]}
    for line in lines[4:]:
        key, _, value = line.partition(" ")
        header[key] = value
    return header, pos


class _Records:
    """The chunk records of a binary body and its name table."""

    def __init__(self, data, body, safe, save_game):
        self.data, self.body, self.safe, self.save_game = data, body, safe, save_game
        top = _Bytes(data, body)
        top.u32()  # the object count
        table = top.u32()
        self.start, self.table = top.pos, table
        if table > top.left():
            raise ValueError("archive: the name table lies beyond the file")
        at = _Bytes(data, self.start + table)
        self.names = [at.take(at.u16()).decode("latin-1") for _ in range(at.u32())]

    def at(self, r):
        """The byte r read last: counted from the body, or in a chunk's content from its start."""
        return r.pos - 1 - (self.body if r.data is self.data else 0)

    def name(self, i):
        if i >= len(self.names):
            raise ValueError("archive: name %d of %d" % (i, len(self.names)))
        return self.names[i]

    def record(self, r, parent):
        """One chunk record at r, appended to parent."""
        kind = r.u8()
        nm = self.name(r.u16())
        size = None
        if kind == OBJECT:
            cls, version, crc, index, size = self.name(r.u16()), r.u16(), r.u16(), r.u32(), r.u32()
            c = Chunk("object", nm, cls, version, crc, index)
        elif kind == PLAIN:
            version, size = r.u16(), r.u32()
            c = Chunk("plain", nm, version=version)
        elif kind == REFERENCE:
            c = Chunk("reference", nm, index=r.u32())
        elif kind == NULL:
            c = Chunk("null", nm)
        elif kind == RAW:
            c = Chunk("raw", nm)
            size = r.u32()
        else:
            raise ValueError("archive: no chunk at byte %d" % self.at(r))
        parent.items.append(c)
        if size is not None:
            if size > r.left():
                raise ValueError("archive: a chunk reaches beyond what holds it")
            c.content = r.take(size)
            if self.safe and kind in (OBJECT, PLAIN):
                self.items(_Bytes(c.content), c)
            elif not self.safe:
                c._records = self
        return c

    def items(self, r, parent):
        """BIN_SAFE: the typed entries and chunk records of a chunk."""
        while r.left():
            if r.data[r.pos] in KINDS:
                self.record(r, parent)
                continue
            t = r.u8()
            if t not in TYPES:
                raise ValueError("archive: unknown entry type %d at byte %d" % (t, self.at(r)))
            nm = self.name(r.u16())
            parent.items.append(Entry(nm, TYPES[t], _payload(r, TYPES[t])))

    def read(self):
        root = Chunk("root")
        r = _Bytes(self.data, self.start, self.start + self.table)
        if self.safe:
            self.items(r, root)
        else:
            while r.left():
                self.record(r, root)
            for c in list(root.walk()):
                if c.kind == "object" and c.class_name in ("zCWorld", "oCWorld"):
                    self.world(c)
        return root

    def world(self, world):
        """A BINARY world: its chunks, and in its vob tree the counts and the vobs (pre-order: a
        count, then per vob the object and its count), each vob's record decoded."""
        r = _Bytes(world.content)
        while r.left() and r.data[r.pos] in KINDS:
            c = self.record(r, world)
            if c.kind == "plain" and c.name == "VobTree":
                tree = _Bytes(c.content)
                while tree.left() >= 4:
                    c.items.append(Entry("childs", "int", _payload(tree, "int")))
                    if tree.left():
                        vob = self.record(tree, c)
                        if vob.kind == "object":
                            self.vob_record(vob)
            if c.kind == "plain" and c.name == "EndMarker":
                break  # the game world's own entries follow, bare payloads
        world.decoded = r.pos

    def vob_record(self, c):
        """BINARY: a vob's record (zCVob::Archive: "pack", "dataRaw", the names and objects its
        flags announce, in a save game the sleep mode, timer and rigid body), then the entries of
        SCHEMAS for its class. A vob whose layout differs keeps its undecoded rest."""
        first = c.decode(["pack:int"])
        if first[0].value != 1:
            return
        raw = c.decode(["dataRaw:raw"])[0].value
        if len(raw) != PACKED_SIZE:
            raise ValueError("archive: a vob record of %d bytes" % len(raw))
        have = raw[73]
        names = {}
        for bit, name in ((1, "presetName"), (2, "vobName"), (4, "visual")):
            if have & bit:
                names[name] = c.decode([name + ":string"])[0].value
        for bit in (8, 16) + ((32,) if self.save_game else ()):
            if have & bit:
                c.decode(["chunk"])
        if self.save_game:
            c.decode(["sleepMode:byte", "nextOnTimer:float"])
            if have & 64:
                c.decode(["vel:vec3", "mode:byte", "gravOn:bool", "gravScale:float", "slideDir:vec3"])
        c.vob = Vob(raw, names)
        schema = SCHEMAS.get(c.class_name)
        if schema and self.save_game:
            c.decode(schema)
            if c.class_name == "oCNpc":
                self.npc_objects(c)

    def npc_objects(self, c):
        """BINARY: a character's entries after its attributes up to the objects it carries and
        fights: a character written there first (the hero a dead crawler fought) is a vob of its
        own, its record decoded. A character that remembers news keeps them and what follows
        undecoded."""
        news = c.decode(NPC_REST)[-1].value
        if news != 0:
            return
        for _ in ("carryVob", "enemy"):
            before = len(c.items)
            c.decode(["chunk"])
            nested = c.items[before]
            if nested.kind == "object" and nested.class_name in SCHEMAS:
                self.vob_record(nested)


def _safe_vobs(root):
    """BIN_SAFE and ASCII: the record of every vob that wrote one packed."""
    for c in root.walk():
        raw = c.value("dataRaw")
        if c.kind == "object" and c.value("pack") == 1 and isinstance(raw, bytes) and len(raw) == PACKED_SIZE:
            c.vob = Vob(raw, {k: c.value(k) for k in ("presetName", "vobName", "visual") if c.value(k)})


def _text(data, body):
    root = Chunk("root")
    stack = [root]
    for line in data[body:].decode("latin-1").splitlines():
        t = line.strip(" \t\r")
        if not t or t.startswith(";") or t.startswith("{"):
            continue
        if t == "[]":
            if len(stack) < 2:
                raise ValueError("archive: a chunk closes that never opened")
            stack.pop()
            continue
        if t.startswith("[") and t.endswith("]"):
            words = t[1:-1].split()
            nm = "" if not words or words[0] == "%" else _unescape(words[0])
            if len(words) >= 3 and words[1] == "->":
                stack[-1].items.append(Chunk("reference", nm, index=int(words[2])))
            elif len(words) >= 2 and words[1] == "null":
                stack[-1].items.append(Chunk("null", nm))
            elif len(words) >= 2 and words[1] == "%":
                c = Chunk("plain", nm, version=int(words[2]) if len(words) > 2 else 0)
                stack[-1].items.append(c)
                stack.append(c)
            elif len(words) >= 2:
                c = Chunk("object", nm, words[1].split(":")[0], int(words[2]) if len(words) > 2 else 0,
                          int(words[4], 16) if len(words) > 4 else 0, int(words[3]) if len(words) > 3 else -1)
                stack[-1].items.append(c)
                stack.append(c)
            continue
        key, eq, rest = t.partition("=")
        type_name, colon, value = rest.partition(":")
        if eq and colon:
            stack[-1].items.append(Entry(_unescape(key), type_name.split(";")[0], _text_value(type_name, value)))
    return root


def _unescape(s):
    return re.sub(r"%([0-9a-fA-F]{2})", lambda m: chr(int(m.group(1), 16)), s)


def _text_value(type_name, value):
    t = type_name.split(";")[0]
    try:
        if t in ("int", "bool", "enum", "byte", "word"):
            return int(value)
        if t == "float":
            return float(value)
        if t in ("vec3", "rawFloat"):
            return tuple(float(v) for v in value.split())
        if t == "color":
            return tuple(int(v) for v in value.split())
        if t == "raw":
            return bytes.fromhex(value)
    except ValueError:
        raise ValueError("archive: %s value %r" % (t, value))
    return _unescape(value)


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    return parse(data)


def parse(data):
    header, body = _header(data)
    mode = header["mode"]
    if mode in ("BINARY", "BIN_SAFE"):
        records = _Records(data, body, mode == "BIN_SAFE", header.get("saveGame") == "1")
        root = records.read()
        if mode == "BIN_SAFE":
            _safe_vobs(root)
        return Archive(header, mode, root, records.names)
    if mode in ("ASCII", "ASCII_PROPS"):
        root = _text(data, body)
        _safe_vobs(root)
        return Archive(header, mode, root, [])
    raise ValueError("archive: unknown mode %r" % mode)

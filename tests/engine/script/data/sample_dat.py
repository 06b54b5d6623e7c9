#!/usr/bin/env python3
# Writes sample.dat, the hand-made compiled script file the script tests pin byte for byte.
# Run from this directory: python3 sample_dat.py
import struct

def i32(v): return struct.pack('<i', v)
def u32(v): return struct.pack('<I', v)
def f32(v): return struct.pack('<f', v)
def tw(t, ele, flags, space=1): return ele | t << 12 | flags << 16 | space << 22

VOID, FLOAT, INT, STRING, CLASS, FUNC, PROTO, INST = range(8)
CONST, RET, MEMBER, EXT = 1, 2, 4, 8

# index: name, offset, type word, content, parent
syms = [
    (b'\xffINSTANCE_HELP', 0, tw(INST, 1, 0), None, -1),          # 0
    (b'C_ITEM', 56, tw(CLASS, 3, 0), None, -1),                   # 1
    (b'C_ITEM.VALUE', 0, tw(INT, 1, MEMBER), b'', 1),             # 2
    (b'C_ITEM.TEXT', 4, tw(STRING, 2, MEMBER), b'', 1),           # 3
    (b'C_ITEM.WEIGHT', 44, tw(FLOAT, 3, MEMBER), b'', 1),         # 4
    (b'MAXHP', 0, tw(INT, 1, CONST), i32(100), -1),               # 5
    (b'TABLE', 0, tw(INT, 3, CONST), i32(1) + i32(2) + i32(3), -1),  # 6
    (b'NAMES', 0, tw(STRING, 3, CONST), b'A\nBC\n\n', -1),        # 7
    (b'SPEED', 0, tw(FLOAT, 1, 0), f32(0.5), -1),                 # 8
    (b'IT_PROTO', 0, tw(PROTO, 0, 0), None, 1),                   # 9
    (b'IT_SWORD', 0, tw(INST, 0, CONST), None, 9),                # 10
    (b'ADD', INT, tw(FUNC, 2, CONST | RET), None, -1),            # 11
    (b'ADD.A', 0, tw(INT, 1, 0), i32(0), -1),                     # 12
    (b'ADD.B', 0, tw(INT, 1, 0), i32(0), -1),                     # 13
    (b'PRINTI', 0, tw(FUNC, 1, CONST | EXT), i32(0), -1),         # 14 native: written as 0
    (b'PRINTI.PAR0', 0, tw(INT, 0, 0), b'', -1),                  # 15
    (b'\xff10000', 0, tw(STRING, 1, CONST), b'sword\n', -1),      # 16
]

def op(o, arg=None):
    return bytes([o]) + (i32(arg) if arg is not None else b'')

code = b''
pos = {}
pos['ADD'] = len(code)
code += op(65, 13) + op(9) + op(65, 12) + op(9)                 # store B, then A
code += op(65, 13) + op(65, 12) + op(0) + op(60)                # RETURN A + B
pos['IT_PROTO'] = len(code)
code += op(64, 5) + op(65, 2) + op(9)                           # VALUE = 5
code += op(65, 16) + op(245, 3) + bytes([1]) + op(70)           # TEXT[1] = "sword"
code += op(60)
pos['IT_SWORD'] = len(code)
code += op(61, pos['IT_PROTO'])                                 # the prototype first
code += op(65, 5) + op(65, 2) + op(0) + op(65, 2) + op(9)       # VALUE = VALUE + MAXHP
code += op(64, struct.unpack('<i', f32(2.5))[0]) + op(245, 4) + bytes([2]) + op(73)  # WEIGHT[2] = 2.5
code += op(65, 2) + op(62, 14)                                  # PRINTI(VALUE)
code += op(60)

content = {9: i32(pos['IT_PROTO']), 10: i32(pos['IT_SWORD']), 11: i32(pos['ADD']), 0: i32(0), 1: i32(0)}

out = bytes([50]) + i32(len(syms))
order = sorted(range(len(syms)), key=lambda k: syms[k][0])
out += b''.join(i32(k) for k in order)
for k, (name, offset, word, cont, parent) in enumerate(syms):
    out += i32(1) + name + b'\n' + i32(offset) + u32(word) + u32(0) * 5
    out += content[k] if cont is None else cont
    out += i32(parent)
out += i32(len(code)) + code
open('sample.dat', 'wb').write(out)

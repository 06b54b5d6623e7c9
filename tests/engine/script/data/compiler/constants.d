const int MAX = 100;
const int TABLE[4] = { 1, 2, 1 + 2, MAX / 25 };
const int PREC = 1 + 2 * 3 - (4 - 2) * 2;
const int BITS = (1 << 4) | 3 & ~1;
const int NEG = -7 % 2 + (-8 >> 1);
const float SPEED = 2.5;
const float CURVE[2] = { -1.5, 1.5E-3 };
const string GREETING = "Hello ";
const string NAMES[3] = { "a", "b", "c" };

var int counter;
var int grid[5];
var float ratio;
var string label;
var string lines[2];
var C_NPC self, other;
var C_ITEM item;
var func callback;

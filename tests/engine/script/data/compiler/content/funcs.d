func int Add(var int a, var int b) { return a + b; };

func int Calc() {
    var int x;
    x = 7; x += 3; x -= 1; x *= 4; x /= 6;
    return x * 10 + -7 / 2;
};

func int Choose(var int n) {
    if (n < 0) { return -1; }
    else if (n == 0) { return 0; }
    else if n < 10 { return 1; }
    else { return 2; };
};

func void Count() { counter += 1; };
func int TakeRef(var func f) { callback = f; return 1; };
func void NoRef() { TakeRef(NOFUNC); };

func int Arrays() {
    grid[1] = 5;
    grid[4] = TABLE[3];
    lines[0] = GREETING;
    lines[1] = "two";
    return grid[1] + grid[4] + TABLE[2];
};

func void SetRatio(var float f) { ratio = 0.5; };
func void SetSpeed() { ratio = -0.25; };

func int NpcHp(var C_NPC npc) { return npc.hp; };
func void Heal(var C_NPC npc, var int amount) { npc.hp = npc.hp + amount; };
func int HeroHp() { return NpcHp(HERO); };

func int Logic(var int a, var int b) {
    return (a && b) + (a || b) * 2 + !a * 4 + (a != b) * 8 + (a >= b) * 16 + (a <= b) * 32 + (a > b) * 64;
};

func string Greet(var string who) { return ConcatStrings(GREETING, who); };

func string MakeLabel(var int n) {
    if n { label = "yes"; } else { label = IntToString(n); };
    return label;
};

func int Nested() { return Add(Add(1, 2), Add(3, 4) * 2); };
func int UseExtern() { return Ext_Twice(21) + Ext_Twice(Add(1, 1)); };

func void SetItem() {
    item = Wld_GetItem();
    item.value = 77;
    item.name = "from script";
};

func int Locals(var int a) {
    const int K = 3;
    var int t;
    t = a * K;
    return t;
};

func void CallCount() { Count(); Count(); };
func int Shifts(var int a) { return (a << 2) + (a >> 1) + (a % 3) - (a | 1) + (a & 6); };

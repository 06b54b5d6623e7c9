// The per-guild values of the characters' movement, fighting and blood, read once by the game.
// Every member holds one entry per guild 0 .. 61; a zero entry of a human guild (below 16) takes
// the entry of guild 1, other zero entries keep the engine's defaults. Angles in degrees,
// heights and distances in centimetres, times in seconds, the turn speed in thousandths of a
// degree per millisecond.

const int GIL_VALUES_MAX = 62;

class C_GilValues {
    var int     water_depth_knee[GIL_VALUES_MAX];
    var int     water_depth_chest[GIL_VALUES_MAX];
    var int     jumpup_height[GIL_VALUES_MAX];
    var int     swim_time[GIL_VALUES_MAX];
    var int     dive_time[GIL_VALUES_MAX];
    var int     step_height[GIL_VALUES_MAX];
    var int     jumplow_height[GIL_VALUES_MAX];
    var int     jumpmid_height[GIL_VALUES_MAX];
    var int     slide_angle[GIL_VALUES_MAX];
    var int     slide_angle2[GIL_VALUES_MAX];
    var int     disable_autoroll[GIL_VALUES_MAX];
    var int     surface_align[GIL_VALUES_MAX];
    var int     climb_heading_angle[GIL_VALUES_MAX];
    var int     climb_horiz_angle[GIL_VALUES_MAX];
    var int     climb_ground_angle[GIL_VALUES_MAX];
    var int     fight_range_base[GIL_VALUES_MAX];
    var int     fight_range_fist[GIL_VALUES_MAX];
    var int     fight_range_g[GIL_VALUES_MAX];
    var int     reserved1[GIL_VALUES_MAX];
    var int     reserved2[GIL_VALUES_MAX];
    var int     reserved3[GIL_VALUES_MAX];
    var int     reserved4[GIL_VALUES_MAX];
    var int     falldown_height[GIL_VALUES_MAX];
    var int     falldown_damage[GIL_VALUES_MAX];
    var int     blood_disabled[GIL_VALUES_MAX];
    var int     blood_max_distance[GIL_VALUES_MAX];
    var int     blood_amount[GIL_VALUES_MAX];
    var int     blood_flow[GIL_VALUES_MAX];
    var string  blood_emitter[GIL_VALUES_MAX];
    var string  blood_texture[GIL_VALUES_MAX];
    var int     turn_speed[GIL_VALUES_MAX];
};

// The humans: the watch's row stands for every human guild that has no value of its own.
instance GIL_VALUES (C_GilValues) {
    water_depth_knee[GIL_WATCH]     = 50;
    water_depth_chest[GIL_WATCH]    = 120;
    jumpup_height[GIL_WATCH]        = 200;
    swim_time[GIL_WATCH]            = 60;
    dive_time[GIL_WATCH]            = 30;
    step_height[GIL_WATCH]          = 60;
    jumplow_height[GIL_WATCH]       = 100;
    jumpmid_height[GIL_WATCH]       = 200;
    slide_angle[GIL_WATCH]          = 45;
    slide_angle2[GIL_WATCH]         = 70;
    climb_heading_angle[GIL_WATCH]  = 45;
    climb_horiz_angle[GIL_WATCH]    = 45;
    climb_ground_angle[GIL_WATCH]   = 40;
    fight_range_base[GIL_WATCH]     = 70;
    fight_range_fist[GIL_WATCH]     = 50;
    fight_range_g[GIL_WATCH]        = 150;
    falldown_height[GIL_WATCH]      = 500;
    falldown_damage[GIL_WATCH]      = 100;
    blood_max_distance[GIL_WATCH]   = 1000;
    blood_amount[GIL_WATCH]         = 10;
    blood_emitter[GIL_WATCH]        = "PFX_BLOOD";
    blood_texture[GIL_WATCH]        = "ZBLOODSPLAT2.TGA";
    turn_speed[GIL_WATCH]           = 150;

    // hunters are sure-footed and do not tire in the water
    step_height[GIL_HUNTER]         = 70;
    swim_time[GIL_HUNTER]           = 120;

    // a drop of more than a metre is a chasm to the crawler: it turns at the loft's edge rather
    // than run over it
    falldown_height[GIL_CRAWLER]    = 100;
};

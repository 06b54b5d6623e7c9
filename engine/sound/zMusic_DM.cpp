/*
 * Plays the themes and jingles described in a music script through the DirectMusic-style library.
 * The constructor reads the script and builds the loader, performance, composer and port, which
 * stay in file-level variables shared by the methods. A theme request runs from PlayThemeByScript
 * to LoadThemeByScript, which makes the theme and fetches its segment, style and band, and on to
 * PlayTheme, which starts it and keeps it as activeTheme. Jingles are motifs looked up in the
 * style of the theme loaded last, so a theme has to be active first. The free functions at the end
 * create the system and pass on stop and volume requests.
 */
#include "engine/sound/zMusic_DM.h"

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/script/zParser.h"
#include "engine/script/zParser_Symbol.h"
#include "engine/ui/zConsole.h"
#include "platform/dmusic/dmusic.h"
#include "platform/win32/msgbox.h"

namespace {

// The library's objects: one music system at a time.
zCParser* s_musicParser = nullptr;
dmusic::Loader* g_pLoader = nullptr;
dmusic::Performance* g_pPerformance = nullptr;
dmusic::Composer* g_pComposer = nullptr;
dmusic::Port* g_pPort = nullptr;
// Style of the theme loaded last, held with a reference of its own; PlayJingle finds its motifs
// here.
dmusic::Style* g_pStyle = nullptr;
// The band whose instruments were last downloaded to the port; kept so that a theme with a band of
// the same name needs no new download.
dmusic::Band* activeBand = nullptr;
bool s_mute = false;
// Stays true when the music system is destroyed, so a second one does not register the console
// commands again.
bool s_commandsRegistered = false;

// Takes the pointer by reference and clears it, so a null or already released object does no harm.
template <class T> void ReleaseAndNull(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

// Works on a copy, because zSTRING::Upper changes the string in place.
zSTRING Upper(const zSTRING& s) {
    zSTRING u = s;
    return u.Upper();
}

// Whether the music script's symbol is an instance of that class: a theme or a jingle read from
// another class's instance (the music system's own configuration) would write past the object.
bool IsInstanceOf(const zSTRING& name, const char* className) {
    // A missing parser, an unknown name or a symbol that is not an instance leaves cls null, and
    // the answer is false.
    zCPar_Symbol* sym = s_musicParser ? s_musicParser->GetSymbol(name) : nullptr;
    zCPar_Symbol* cls = sym && sym->GetType() == zPAR_TYPE_INSTANCE ? sym->GetClass() : nullptr;
    return cls && cls->name == className;
}

} // namespace

// The theme owns the segment reference that LoadThemeByScript stored in it.
zCMusicTheme_DM::~zCMusicTheme_DM() {
    ReleaseAndNull(segment);
}

// Null before the first music system is built and again after it is destroyed.
zCParser* zCMusicSys_DirectMusic::GetMusicParser() {
    return s_musicParser;
}

// Maps the script's transition type to the composer's command. PlayTheme handles type 1 itself by
// playing the segment directly, so it calls this for the other types.
int zCMusicSys_DirectMusic::TransitionCommand(int type) {
    switch (type) {
    case 1:
        return dmusic::COMMAND_NONE;
    case 3:
        return dmusic::COMMAND_FILL;
    case 4:
        return dmusic::COMMAND_BREAK;
    case 5:
        return dmusic::COMMAND_INTRO;
    case 6:
        return dmusic::COMMAND_END;
    case 7:
        return dmusic::COMMAND_ENDANDINTRO;
    default: // 0 (the theme's own, when it has none), 2 and unknown types
        return dmusic::COMMAND_GROOVE;
    }
}

// Maps the script's sub type to the moment of the change. Sub type 1 means as soon as possible:
// the next grid position for a segment played directly, at once for a composed transition. Unknown
// values leave the choice to the library's default.
int zCMusicSys_DirectMusic::Boundary(int subType, bool forPrimary) {
    switch (subType) {
    case 1:
        return forPrimary ? dmusic::BOUNDARY_GRID : dmusic::BOUNDARY_IMMEDIATE;
    case 2:
        return dmusic::BOUNDARY_BEAT;
    case 3:
        return dmusic::BOUNDARY_MEASURE;
    default:
        return dmusic::BOUNDARY_DEFAULT;
    }
}

// ---- start-up and shut-down -------------------------------------------------------------------

zCMusicSys_DirectMusic::zCMusicSys_DirectMusic() {
    if (zoptions) zoptions->ChangeDir(DIR_SCRIPTS);
    if (!s_musicParser) s_musicParser = new zCParser(100);
    const zSTRING source("system\\music.src");
    // Checked before loading so that a missing script and one that fails to load are reported
    // differently; without zoptions the script counts as missing.
    const bool present = zoptions && zFILE_VDFS(zoptions->GetDirString(DIR_SCRIPTS) + source).Exists();
    if (!present) {
        // an installation without music: no themes, the music stays silent
        zerr.Fault("C: MUSIC: the music script " + source + " is missing");
    } else if (!s_musicParser->LoadSystemScript(source)) {
        zerr.Fault("C: MUSIC: the music script " + source + " could not be loaded");
    } else {
        // The script's class must have exactly the size expected here (24, 44 and 32 bytes for the
        // three classes) before its data is mapped onto a C++ object. A member added to the script
        // class needs the same change in the C++ layout and in this number.
        if (s_musicParser->CheckClassSize(zSTRING("C_MUSICSYS_CFG"), 24))
            s_musicParser->AddClassOffset(zSTRING("C_MUSICSYS_CFG"), 0, 0);
        // The script's data block starts at fileName, so the members ahead of it are not filled by
        // the script; name is set by hand after CreateInstance.
        if (s_musicParser->CheckClassSize(zSTRING("C_MUSICTHEME"), 44))
            s_musicParser->AddClassOffset(zSTRING("C_MUSICTHEME"), 0, zPAR_BLOCK_POS(zCMusicTheme, fileName));
        if (s_musicParser->CheckClassSize(zSTRING("C_MUSICJINGLE"), 32))
            s_musicParser->AddClassOffset(zSTRING("C_MUSICJINGLE"), 0,
                                          zPAR_BLOCK_POS(zCMusicJingle, motifName));
        // The configuration instance is optional; without it config keeps the values it already
        // had, and SetVolume below uses them.
        if (s_musicParser->GetSymbol(zSTRING("musicSysConfig")))
            s_musicParser->CreateInstance(zSTRING("musicSysConfig"), &config, "C_MUSICSYS_CFG");
    }

    if (dmusic::CoInitialize() != dmusic::S_OK)
        zERR_FATAL("C:zMusic_DM.cpp(zCMusicSys_DirectMusic::Init()) Failed to init com object!");
    g_pLoader = dmusic::CreateLoader();
    if (!g_pLoader)
        zERR_FATAL("C:zMusic_DM.cpp(zCMusicSys_DirectMusic::Init()) Failed to create loader object!");
    if (g_pLoader) g_pLoader->EnableCache(true);
    g_pPerformance = dmusic::CreatePerformance();
    if (!g_pPerformance)
        zERR_FATAL("C:zMusic_DM.cpp(zCMusicSys_DirectMusic::Init()) Failed to create performance object!");
    g_pComposer = dmusic::CreateComposer();
    if (!g_pComposer)
        zERR_FATAL("C:zMusic_DM.cpp(zCMusicSys_DirectMusic::Init()) Failed to create composer object!");

    // From here on a step runs only if those before it succeeded: the performance must be
    // initialised before it can create a port, and the port activated before it is added.
    bool ok = g_pPerformance && g_pPerformance->Init() == dmusic::S_OK;
    if (ok) {
        // Bands are downloaded and unloaded by hand in LoadThemeByScript and Mute.
        g_pPerformance->SetAutoDownload(false);
        dmusic::PortParams params;
        params.voices = 64;
        params.channelGroups = 2;
        params.reverb = true;
        ok = g_pPerformance->CreatePort(params, &g_pPort) == dmusic::S_OK;
        if (ok && g_pPort->Activate(true) != dmusic::S_OK) {
            win32::MessageBox("Could not activate DMusic", "PlayMotf", 0x10);
            ok = false;
        }
        if (ok) ok = g_pPerformance->AddPort(g_pPort) == dmusic::S_OK;
        if (ok) {
            // A block is 16 performance channels: block 0 goes to the port's channel group 1 and
            // block 1 to group 2, which is why the port asked for two groups. With
            // zMusic16ChannelsOnly set, the second block stays unassigned.
            g_pPerformance->AssignPChannelBlock(0, g_pPort, 1);
            const int only16 = zoptions ? zoptions->ReadBool(zOPT_SEC_ENGINE, "zMusic16ChannelsOnly", 0) : 0;
            if (!only16) g_pPerformance->AssignPChannelBlock(1, g_pPort, 2);
            // Starting reverb, -45 dB mix and 9000 ms; PlayTheme replaces both with the theme's
            // own values.
            g_pPort->SetReverb(0, -45.0f, 9000.0f, 0.001f);
        }
    }
    if (!ok) zERR_FATAL("C:zMusic_DM.cpp(zCMusicSys_DirectMusic::Init()) Failed to initialize synth!");

    if (!s_commandsRegistered) {
        zcon.Register("PLAY THEME", "PLAYS A SCRIPT THEME");
        zcon.Register("PLAY JINGLE", "PLAYS A SCRIPT JINGLE");
        zcon.Register("STOP JINGLE", "Stops script jingle(s)  (not yet)");
        zcon.Register("TOGGLE MUSIC", "Toggles music on/off");
        zcon.AddEvalFunc(&EvalFunc);
        s_commandsRegistered = true;
    }
    s_mute = false;
    // Needs both the script's config and the performance, so it comes after the two have been set
    // up.
    SetVolume(config.volume);
    activeTheme = nullptr;
}

// The performance is stopped and closed down before its reference is dropped. The globals are set
// back to null, so a later constructor starts afresh, with a new parser too.
zCMusicSys_DirectMusic::~zCMusicSys_DirectMusic() {
    ReleaseAndNull(g_pPort);
    if (g_pPerformance) {
        g_pPerformance->Stop();
        g_pPerformance->CloseDown();
    }
    ReleaseAndNull(g_pPerformance);
    ReleaseAndNull(g_pComposer);
    ReleaseAndNull(g_pStyle);
    ReleaseAndNull(activeBand);
    ReleaseAndNull(g_pLoader);
    dmusic::CoUninitialize();
    delete s_musicParser;
    s_musicParser = nullptr;
    delete activeTheme;
    activeTheme = nullptr;
}

// ---- themes -----------------------------------------------------------------------------------

zCMusicTheme* zCMusicSys_DirectMusic::LoadThemeByScript(const zSTRING& id) {
    if (s_musicSystemDisabled) return nullptr;
    zERR_MESSAGE(5, 0, "X: [LoadThemeByScript]: loading theme:" + id);
    const zSTRING name = Upper(id);
    // Hands out the active theme itself, not a copy, so the caller must not delete this result. In
    // the other successful case the theme is new and belongs to the caller until PlayTheme takes
    // it.
    if (activeTheme && activeTheme->name == name) return activeTheme;
    if (!IsInstanceOf(name, "C_MUSICTHEME")) {
        // one misnamed theme must not end the game: the music goes on
        zERR_WARNING("C: zMusic_DM.cpp(zCMusicSys_DirectMusic :: LoadThemeByScript):Unknown Theme ID: " +
                     name);
        return nullptr;
    }
    auto* theme = new zCMusicTheme_DM;
    s_musicParser->CreateInstance(name, theme, "C_MUSICTHEME");
    theme->name = name;

    const zSTRING fileName = Upper(theme->fileName);
    const zSTRING musicDir = zoptions ? zoptions->GetDirString(DIR_MUSIC) : zSTRING();
    zFILE_FILE file;
    // SearchFile leaves its find in file, so after a fallback the code below loads DEFAULT.SGT
    // while the theme keeps its own name and settings.
    if (file.SearchFile(fileName, musicDir) != zFILE_OK) {
        if (file.SearchFile(zSTRING("DEFAULT.SGT"), musicDir) == zFILE_OK) {
            zERR_WARNING("C: zCMusicSys_DirectMusic :: LoadThemeByScript(): could not load segment: " +
                         fileName + ", using default segment");
        } else {
            zERR_WARNING("C: zMusic_DM.cpp(zCMusicSys_DirectMusic :: LoadThemeByScript):file not found: " +
                         fileName);
            delete theme;
            return nullptr;
        }
    }
    // The loader gets the directory as a host path and then the bare file name, so the directory
    // must be set before GetSegment.
    g_pLoader->SetSearchDirectory(zFILE::ToHostPath(file.GetDirectoryPath()).ToStdString());
    dmusic::Segment* segment = nullptr;
    const dmusic::HRESULT hr = g_pLoader->GetSegment(file.GetFile().ToStdString(), &segment);
    if (hr != dmusic::S_OK) {
        zERR_WARNING("X: zCMusicSys_DirectMusic :: LoadThemeByScript(): could not get object " + name +
                     " with filename " + file.GetFile() + " error: " + dmusic::ErrorText(hr) + " (" +
                     zSTRING(g_pLoader->LastProblem()) + ")");
        delete theme;
        return nullptr;
    }
    theme->segment = segment;
    // The style changes at loading, before the theme is played; it may become null, which
    // PlayJingle checks.
    ReleaseAndNull(g_pStyle);
    g_pStyle = segment->GetStyle();
    dmusic::Band* band = segment->GetDefaultBand();
    // Bands are compared by name because a freshly loaded segment can bring another object for the
    // same band. A segment without a band leaves the active one in place.
    const bool differs = band && (!activeBand || activeBand->name != band->name);
    if (differs) {
        if (activeBand) {
            zERR_MESSAGE(5, 0, "X: [LoadThemeByScript]: Start change of music band ...");
            // The new band goes in before the old one comes out, so the port is at no moment
            // without a band.
            band->Download(g_pPerformance);
            activeBand->Unload(g_pPerformance);
            zERR_MESSAGE(5, 0, "X: [LoadThemeByScript]: Changed music band.");
        } else {
            band->Download(g_pPerformance);
            zERR_MESSAGE(1, 0, "X: [LoadThemeByScript]: Loaded first music band.");
        }
        ReleaseAndNull(activeBand);
        // Takes over the reference from GetDefaultBand; when the band is not kept, the branch
        // below gives that reference back.
        activeBand = band;
    } else if (band) {
        band->Release();
    }
    return theme;
}

// done becomes 0 only when the theme could not be loaded. An empty name, a disabled system or a
// theme that is already active counts as done.
void zCMusicSys_DirectMusic::PlayThemeByScript(const zSTRING& id, int manipulate, int* done) {
    if (done) *done = 1;
    if (s_musicSystemDisabled || id.IsEmpty()) return;
    const zSTRING name = Upper(id);
    if (activeTheme && activeTheme->name == name) return;
    zCMusicTheme* theme = LoadThemeByScript(name);
    if (!theme) {
        if (done) *done = 0;
        return;
    }
    float volume = -1;
    // manipulate 1 forces type 6, an ending, and 2 forces type 1, a direct change without
    // transition; other values give 0, the theme's own type. For example, manipulate 1 reaches the
    // composer as COMMAND_END, with the boundary still taken from the theme's transSubType.
    int type = manipulate == 1 ? 6 : manipulate == 2 ? 1 : 0;
    int subType = 0;
    PlayTheme(theme, volume, type, subType);
}

// Takes ownership of the theme: it becomes activeTheme, or is deleted when another object of the
// same name is already active. The check against activeTheme itself must come first, or that
// deletion would destroy the theme in use.
void zCMusicSys_DirectMusic::PlayTheme(zCMusicTheme* theme, float&, int& type, int& subType) {
    if (s_musicSystemDisabled || !theme || theme == activeTheme) return;
    if (activeTheme && activeTheme->name == theme->name) {
        delete theme;
        return;
    }
    // 0 means not given: a call with type 0 for a theme whose transType is 3 uses 3, a fill, while
    // a call with type 6 overrides it.
    const int t = type ? type : theme->transType;
    const int s = subType ? subType : theme->transSubType;
    auto* dm = dynamic_cast<zCMusicTheme_DM*>(theme);
    if (dm && dm->segment && g_pPerformance) {
        if (s_mute) {
            // the theme is remembered and starts at unmuting
        } else if (t == 1) {
            g_pPerformance->PlaySegment(dm->segment, false,
                                        static_cast<dmusic::tBoundary>(Boundary(s, true)));
        } else if (g_pComposer) {
            // The composer builds a transition from what is playing now into the new segment,
            // whereas type 1 above goes straight to the segment.
            g_pComposer->AutoTransition(g_pPerformance, dm->segment,
                                        static_cast<dmusic::tCommand>(TransitionCommand(t)),
                                        static_cast<dmusic::tBoundary>(Boundary(s, false)));
        }
    }
    SetReverb(theme->reverbMix, theme->reverbTime);
    // The old theme and its segment reference go only after the change has been requested; from
    // here activeTheme owns the new one.
    delete activeTheme;
    activeTheme = theme;
}

// Only mix and time vary; input gain and high-frequency ratio stay as the constructor set them.
// Without a port the call does nothing.
void zCMusicSys_DirectMusic::SetReverb(float mix, float timeMs) {
    if (g_pPort) g_pPort->SetReverb(0, mix, timeMs, 0.001f);
}

// ---- jingles ----------------------------------------------------------------------------------

zCMusicJingle* zCMusicSys_DirectMusic::LoadJingleByScript(const zSTRING& id) {
    if (s_musicSystemDisabled) return nullptr;
    const zSTRING name = Upper(id);
    if (!IsInstanceOf(name, "C_MUSICJINGLE")) {
        zERR_WARNING("C: zMusic_DM.cpp(zCMusicSys_DirectMusic :: LoadJingleByScript):Unknown Jingle ID: " +
                     name);
        return nullptr;
    }
    // A new object for each call, owned by the caller, who gives it back with Release as
    // PlayJingleByScript does.
    auto* jingle = new zCMusicJingle;
    s_musicParser->CreateInstance(name, jingle, "C_MUSICJINGLE");
    jingle->name = name;
    return jingle;
}

// Needs an active theme, because the motif comes from a theme's style. The result is 0 on every
// path.
int zCMusicSys_DirectMusic::PlayJingleByScript(const zSTRING& name) {
    if (s_musicSystemDisabled) return 0;
    if (!activeTheme) {
        zERR_WARNING("C:zMusic_DM.cpp(zCMusicSys_DirectMusic :: PlayJingleByScript): No active Theme!");
        return 0;
    }
    if (zCMusicJingle* jingle = LoadJingleByScript(name)) {
        float volume = 1;
        int subType = 0;
        PlayJingle(jingle, volume, subType);
        jingle->Release();
    }
    return 0;
}

int zCMusicSys_DirectMusic::PlayJingle(zCMusicJingle* jingle, float&, int& subType) {
    if (s_musicSystemDisabled || !jingle || !activeTheme || s_mute) return 0;
    dmusic::Segment* motif = nullptr;
    // The script's motifName must exist in the current style, so the same jingle can be found
    // under one theme and not under another.
    if (!g_pStyle || g_pStyle->GetMotif(jingle->motifName.ToStdString(), &motif) != dmusic::S_OK) {
        zERR_WARNING("C: zMusic_DM.cpp(zCMusicSys_DirectMusic::PlayJingle): No such motif: " +
                     jingle->motifName);
        return 0;
    }
    // As in PlayTheme, 0 falls back to the script's value: with subType 0 and transSubType 2 the
    // motif starts on the next beat.
    const int s = subType ? subType : jingle->transSubType;
    g_pPerformance->PlaySegment(motif, true, static_cast<dmusic::tBoundary>(Boundary(s, true)));
    // Drops the reference that GetMotif handed out; the theme's style stays held in g_pStyle.
    motif->Release();
    return 0;
}

// ---- mute, stop, volume -----------------------------------------------------------------------

void zCMusicSys_DirectMusic::Mute() {
    s_mute = !s_mute;
    if (!g_pPerformance) return;
    if (s_mute) {
        if (activeBand) activeBand->Unload(g_pPerformance);
        g_pPerformance->Stop();
        return;
    }
    auto* dm = dynamic_cast<zCMusicTheme_DM*>(activeTheme);
    if (dm && dm->segment) {
        // The instruments were unloaded at muting and must be back on the port before the segment
        // starts.
        if (activeBand) activeBand->Download(g_pPerformance);
        if (g_pComposer)
            g_pComposer->AutoTransition(g_pPerformance, dm->segment, dmusic::COMMAND_GROOVE,
                                        dmusic::BOUNDARY_MEASURE);
    }
}

int zCMusicSys_DirectMusic::IsMuted() const {
    return s_mute ? 1 : 0;
}

// Forgetting the theme lets the same name be played again, since PlayThemeByScript ignores a
// request for the active one. The style and the downloaded band stay for the next theme.
void zCMusicSys_DirectMusic::Stop() {
    if (g_pPerformance) g_pPerformance->Stop();
    delete activeTheme;
    activeTheme = nullptr;
}

void zCMusicSys_DirectMusic::SetVolume(float v) {
    config.volume = v;
    // Master volume is in hundredths of a decibel: 1 gives 0, 0.5 gives -1667 and 0 gives -3334,
    // so 0 is very quiet rather than a true mute.
    if (g_pPerformance) g_pPerformance->SetMasterVolume(static_cast<long>(v * 3334.0f - 3334.0f));
}

// Any symbol of that name counts, whatever its class; loading a theme or jingle checks the class
// as well.
int zCMusicSys_DirectMusic::IsAvailable(const zSTRING& name) {
    return s_musicParser && s_musicParser->GetSymbol(Upper(name)) ? 1 : 0;
}

// ---- the console ------------------------------------------------------------------------------

int zCMusicSys_DirectMusic::EvalFunc(const zSTRING& command, zSTRING& reply) {
    // Returns 1 when the line was one of the music commands, even if the name in it was not found,
    // and 0 otherwise. The line is put in upper case first, so commands and names may be typed in
    // either case.
    zSTRING line = command;
    line.Upper();
    const zSTRING sep(" "), skip(zSTR_SKIP);
    const zSTRING w1 = line.PickWord(1, sep, skip), w2 = line.PickWord(2, sep, skip);
    const zSTRING name = line.PickWord(3, sep, skip);
    // The cast gives null for the dummy system as well as for no system, and the commands are then
    // left unhandled.
    auto* music = dynamic_cast<zCMusicSys_DirectMusic*>(zmusic);
    if (!music) return 0;
    // Shared by the two jingle commands; a missing third word gives an empty name and so the
    // not-found reply.
    const bool known = !name.IsEmpty() && IsInstanceOf(name, "C_MUSICJINGLE");
    if (w1 == "PLAY" && w2 == "THEME") {
        if (!name.IsEmpty() && IsInstanceOf(name, "C_MUSICTHEME")) {
            music->PlayThemeByScript(name, 0, nullptr);
            reply = "now playing theme " + name;
        } else {
            reply = "theme identifier not found: " + name;
        }
        return 1;
    }
    if (w1 == "PLAY" && w2 == "JINGLE") {
        if (known) {
            music->PlayJingleByScript(name);
            reply = "now playing jingle " + name;
        } else {
            reply = "jingle identifier not found: " + name;
        }
        return 1;
    }
    if (w1 == "STOP" && w2 == "JINGLE") {
        if (known) {
            music->StopJingleByScript(name);
            reply = "stop playing jingle(s) " + name;
        } else {
            reply = "jingle identifier not found: " + name;
        }
        return 1;
    }
    if (w1 == "TOGGLE" && w2 == "MUSIC") {
        music->Mute();
        reply = "ok";
        return 1;
    }
    return 0;
}

// ---- the engine's hooks -----------------------------------------------------------------------

void zMusic_StartUp() {
    // A second call keeps the existing system, so the file-level library objects are not created
    // twice.
    if (zmusic) return;
    if (zoptions && zoptions->Parm("ZNOMUSIC"))
        zmusic = new zCMusicSys_Dummy;
    else
        zmusic = new zCMusicSys_DirectMusic;
}

// Stops the music but keeps the system, ready for the next theme.
void zMusic_Clear() {
    if (zmusic) zmusic->Stop();
}

void zMusic_SetVolume(float volume) {
    if (zmusic) zmusic->SetVolume(volume);
}

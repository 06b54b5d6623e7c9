// Visual-effect scripts: the source compiled as the effect script "system\visualfx.src", then every
// effect instance laid over an effect in a world, its keys applied, its visual set and its
// trajectory built and re-aimed between two vobs.
#include "fuzz/fuzz_support.h"

#include "engine/base/zTimer.h"
#include "engine/script/zParser.h"
#include "engine/world/zWorld.h"
#include "game/npc/magic/oVisFX.h"

namespace {

// The effect's inner steps, as its life cycle runs them.
struct Effect : oCVisualFX {
    using oCVisualFX::CalcTrajectory;
    using oCVisualFX::SetVisualByString;
};

// A script may hold any number of instances: enough of them are tried.
constexpr int kMaxEffects = 32;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    fuzzsupport::WriteHost("SCRIPTS/SYSTEM/VISUALFX/FUZZ.D", data, size);
    fuzzsupport::WriteHost("SCRIPTS/SYSTEM/VISUALFX.SRC", std::string("VISUALFX\\FUZZ.D\n"));
    zCParser::enableParsing = 1;
    oCVisualFX::InitParser();
    zCParser::enableParsing = 0;
    zCParser* parser = oCVisualFX::fxParser;

    auto* world = new zCWorld;
    auto* origin = new zCVob;
    auto* target = new zCVob;
    target->SetPositionWorld(zVEC3(0, 0, 1000));
    world->AddVob(origin);
    world->AddVob(target);
    int tried = 0;
    const int symbols = parser ? parser->GetSymbolTable().GetNumInList() : 0;
    for (int i = 0; i < symbols && tried < kMaxEffects; ++i) {
        if (!parser->MatchClass(i, zSTRING("CFX_BASE"))) continue;
        zCPar_Symbol* sym = parser->GetSymbol(i);
        if (!sym || sym->GetType() != zPAR_TYPE_INSTANCE) continue;
        ++tried;
        auto* fx = new Effect;
        world->AddVob(fx);
        fx->SetByScript(sym->name);
        fx->SetOrigin(origin);
        fx->SetTarget(target);
        fx->SetVisualByString(fx->VISNAME);
        for (int k = 0; k < fx->emitterKeys.GetNum(); ++k)
            fx->UpdateFXByEmitterKey(fx->emitterKeys[k]);
        fx->CalcTrajectory(1);
        fx->RemoveVobFromWorld();
        fx->Release();
    }
    ztimer.SetMotionFactor(1.0f);
    origin->Release();
    target->Release();
    world->Release();
    oCVisualFX::ExitParser();
    return 0;
}

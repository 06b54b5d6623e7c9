// The character movement controller's effects as the effect visuals make them: particle
// effects for splashes, dust and water rings, quad marks for blood, a poly strip for the
// weapon trail.

#include "engine/effects/zParticle.h"
#include "engine/effects/zPolyStrip.h"
#include "engine/effects/zQuadMark.h"
#include "engine/effects/zSky.h"
#include "engine/mesh/zMaterial.h"
#include "engine/render/zRenderer.h"
#include "engine/model/zAIPlayer.h"

namespace {

zCParticleFX* AsParticleFX(zCVisual* v) {
    return dynamic_cast<zCParticleFX*>(v);
}

// The effect's own emitter, so that sizing it leaves the shared preset alone.
zCParticleEmitter* OwnEmitter(zCParticleFX* fx) {
    if (!fx || !fx->GetEmitter()) return nullptr;
    // Skipped when the effect already owns its emitter, so a shape set earlier survives when the
    // size is set next.
    if (!fx->ownsEmitter) fx->SetEmitter(fx->GetEmitter(), 1);
    // Asked again instead of reusing the earlier pointer, because SetEmitter may have put another
    // emitter in place.
    return fx->GetEmitter();
}

} // namespace

// Fills a table of functions through which the movement controller makes and changes effects,
// seeing them only as zCVisual. Each function casts back to the type it needs and does nothing, or
// returns 0, for another visual. Passing 0 installs a default-constructed table instead.
void zParticleFX_InstallAIPlayerEffectLink(int on) {
    if (!on) {
        zCAIPlayer::S_SetEffectLink(zTAIPlayerEffectLink());
        return;
    }
    zTAIPlayerEffectLink link;
    link.hasEmitterPresets = [] { return zCParticleFX::s_emitterPresetList.GetNum() > 0 ? 1 : 0; };
    link.createParticleFX = []() -> zCVisual* { return new zCParticleFX; };
    link.setEmitter = [](zCVisual* v, const zSTRING& preset, int start) {
        zCParticleFX* fx = AsParticleFX(v);
        if (!fx) return 0;
        return start ? fx->SetAndStartEmitter(preset, 0) : fx->SetEmitter(preset, 0);
    };
    // Sets the x and z extents only; the y extent keeps the value of the preset, so setEmitter has
    // to come first.
    link.setEmitterShape = [](zCVisual* v, float extentX, float extentZ, float perSecond) {
        if (zCParticleEmitter* e = OwnEmitter(AsParticleFX(v))) {
            e->shapeDimVec.x = extentX;
            e->shapeDimVec.z = extentZ;
            e->rateValue = perSecond;
        }
    };
    link.setEmitterVisSize = [](zCVisual* v, float size, float endScale) {
        if (zCParticleEmitter* e = OwnEmitter(AsParticleFX(v))) {
            e->sizeStartVec = zVEC2(size, size);
            e->lookSizeEndScale = endScale;
        }
    };
    link.createQuadMark = []() -> zCVisual* { return new zCQuadMark; };
    link.quadMarkSetTexture = [](zCVisual* v, const zSTRING& texture) {
        auto* q = dynamic_cast<zCQuadMark*>(v);
        if (q && q->GetDefaultMaterial()) q->GetDefaultMaterial()->SetTexture(texture);
    };
    link.quadMarkCreate = [](zCVisual* v, const zVEC3& pos, const zVEC3& ray, const zVEC2& size,
                             const zSTRING* texture, const zTAIPlayerQuadMarkParams* params) {
        auto* q = dynamic_cast<zCQuadMark*>(v);
        if (!q) return;
        zCQuadMark::zTEffectParams fx;
        // Stays null when the caller gave no parameters, so CreateQuadMark can tell that apart
        // from given values. fx lives on the stack and is valid for this call only.
        zCQuadMark::zTEffectParams* p = nullptr;
        if (params) {
            fx.texAniType = params->value0;
            fx.texAniScale = params->value1;
            fx.texAniSpeed = params->value2;
            p = &fx;
        }
        if (texture)
            q->CreateQuadMark(pos, ray, size, *texture, p);
        else
            q->CreateQuadMark(pos, ray, size, p);
    };
    link.createPolyStrip = []() -> zCVisual* { return new zCPolyStrip; };
    // To be called before segments are added, since it allocates the room for them.
    link.polyStripSetup = [](zCVisual* v, int segments, float alphaFadeSpeed, const zSTRING& texture) {
        auto* strip = dynamic_cast<zCPolyStrip*>(v);
        if (!strip) return;
        strip->alphaFadeSpeed = alphaFadeSpeed;
        if (strip->GetMaterial()) strip->GetMaterial()->SetTexture(texture);
        strip->AllocateResources(segments);
    };
    link.polyStripSetAlpha = [](zCVisual* v, int alpha) {
        auto* strip = dynamic_cast<zCPolyStrip*>(v);
        // Keeps the low 8 bits only: 300 would become 44, so the caller has to stay within 0 to
        // 255.
        if (strip && strip->GetMaterial())
            strip->GetMaterial()->color.alpha = static_cast<std::uint8_t>(alpha);
    };
    link.polyStripAddSegment = [](zCVisual* v, const zVEC3& a, const zVEC3& b) {
        if (auto* strip = dynamic_cast<zCPolyStrip*>(v)) {
            strip->AddSegment(a, b);
            // Recomputed after each segment, so that the bounding box follows the growing trail.
            strip->CalcBBox3D();
        }
    };
    link.outdoorFogColor = [](zCOLOR& c) {
        // Without a renderer or an active outdoor sky, c is left untouched and 0 tells the caller
        // not to use it.
        if (!zrenderer || !dynamic_cast<zCSkyControler_Outdoor*>(zCSkyControler::s_activeSkyControler))
            return 0;
        c = zrenderer->GetFogColor();
        return 1;
    };
    zCAIPlayer::S_SetEffectLink(link);
}

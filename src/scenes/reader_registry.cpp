#include "scenes/reader_registry.h"

#include "machine/background_music.h"
#include "machine/tap_trigger.h"

namespace scenes {

namespace {

// A press binding: the object it sits on is what the press must hit, so it needs its own box.
ComponentPlan ReadTapTrigger(const Fields& f, int self) {
    auto view = f.Component<platform::SceneView>("view", "SceneView");
    auto target = f.Get("target").Object();
    Value op = f.Get("operation");
    std::string operation = op.String();
    if (operation.empty()) op.Fail("expected the name of an operation of the target, got \"\"");
    std::string path = f.path();
    f.self().checker().AfterResolve(
        [self, path, &checker = f.self().checker()](const SceneDesc& s) {
            const ObjectDesc& o = s.objects[static_cast<size_t>(self)];
            if (!o.Has("BoxCollider3D"))
                checker.Fail(path, "the object \"" + o.path +
                                       "\" carries no BoxCollider3D (the press's ray must hit it)");
        });
    return Plan<common::TapTrigger>("TapTrigger",
                                    [=](common::TapTrigger& c, const BuildContext& b) {
                                        c.view = b.Get(view);
                                        c.target = b.Get(target);
                                        c.operation = operation;
                                    });
}

// The scene's music loop; the player's music volume (off at first) decides whether it plays.
ComponentPlan ReadBackgroundMusic(const Fields& f, int) {
    platform::AudioClipRef clip = f.Clip("clip");
    const float volume = f.Float("volume", 0.4f, Between(0, 1));
    return Plan<common::BackgroundMusic>("BackgroundMusic",
                                         [=](common::BackgroundMusic& c, const BuildContext&) {
                                             c.clip = clip;
                                             c.volume = volume;
                                         });
}

}  // namespace

const ReaderRegistry& Readers() {
    static const ReaderRegistry registry = [] {
        ReaderRegistry r;
        AddPlatformReaders(r);
        AddProfileReaders(r);
        AddMachineReaders(r);
        AddLobbyReaders(r);
        AddAdsReaders(r);
        r["TapTrigger"] = {{"view", "target", "operation"}, {}, ReadTapTrigger};
        r["BackgroundMusic"] = {{"clip", "volume"}, {}, ReadBackgroundMusic};
        return r;
    }();
    return registry;
}

}  // namespace scenes

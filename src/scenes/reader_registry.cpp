/*
 * Builds the one table that maps a component's type name in a scene file to the reader that checks
 * it and plans its creation. Each group of readers adds its entries to the same map on first use,
 * and two small components are defined and added here. Reading a component yields a plan, while
 * checks that need the complete scene are queued until its references are resolved.
 */
#include "scenes/reader_registry.h"

#include "machine/background_music.h"
#include "machine/tap_trigger.h"

namespace scenes {

namespace {

// A press binding: the object it sits on is what the press must hit, so it needs its own box.
const auto kTapTrigger =
    FieldTable<common::TapTrigger>()
        .Scene("view", &common::TapTrigger::view,
               field::Optional(field::Component<platform::SceneView>("SceneView")))
        .Scene("target", &common::TapTrigger::target, field::Needed(field::Object()))
        .Scene("operation", &common::TapTrigger::operation, field::Needed([](const Value& op) {
                   std::string operation = op.String();
                   // Only an empty name is caught here; whether the target has such an operation
                   // is not checked.
                   if (operation.empty())
                       op.Fail("expected the name of an operation of the target, got \"\"");
                   return operation;
               }));

void CheckTapTriggerHasABox(const Fields& f, int self) {
    std::string path = f.path();
    // The check waits because the box may be written after the trigger. Path and index are
    // captured by value to outlast this call; the checker is held by reference and must still
    // exist then.
    f.self().checker().AfterResolve(
        [self, path, &checker = f.self().checker()](const SceneDesc& s) {
            const ObjectDesc& o = s.objects[static_cast<size_t>(self)];
            if (!o.Has("BoxCollider3D"))
                checker.Fail(path, "the object \"" + o.path +
                                       "\" carries no BoxCollider3D (the press's ray must hit it)");
        });
}

// The scene's music loop; the player's music volume (off at first) decides whether it plays.
const auto kBackgroundMusic =
    FieldTable<common::BackgroundMusic>()
        .Scene("clip", &common::BackgroundMusic::clip, field::Optional(field::Clip()))
        .Scene("volume", &common::BackgroundMusic::volume,
               field::Optional(field::Float(Between(0, 1))));

}  // namespace

const ReaderRegistry& Readers() {
    // Built once, on the first call. Assigning by name means a repeated name would silently
    // replace the earlier reader.
    static const ReaderRegistry registry = [] {
        ReaderRegistry r;
        AddPlatformReaders(r);
        AddProfileReaders(r);
        AddMachineReaders(r);
        AddLobbyReaders(r);
        AddAdsReaders(r);
        r["TapTrigger"] = ReaderOf("TapTrigger", kTapTrigger, CheckTapTriggerHasABox);
        r["BackgroundMusic"] = ReaderOf("BackgroundMusic", kBackgroundMusic);
        return r;
    }();
    return registry;
}

}  // namespace scenes

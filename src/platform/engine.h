#pragma once
// The engine: owns the scene's objects, runs the frame loop, and hands out the services (time,
// input, GUI, sound, settings store, clock, random source, ad network, assets).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads.h"
#include "platform/assets.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/input.h"
#include "platform/object.h"
#include "platform/random.h"
#include "platform/routine.h"
#include "platform/store.h"

namespace platform {

class Physics;
class Scheduler;
class SceneView;

/// What the engine draws in one frame, in order; backends render it, headless keeps it.
struct DrawItem {
    enum Kind { Sprite, Line, Text, Particle } kind = Sprite;
    Vec2 center;          ///< screen pixels, origin top left
    Vec2 size;            ///< screen pixels
    float rotation = 0;   ///< degrees
    bool flipX = false;
    TextureRef texture;
    Color color;
    std::vector<Vec2> points;  ///< line strip points, screen pixels, origin top left
    float width = 1;           ///< line width in pixels
    std::string text;
    float fontSize = 16;  ///< pixels
    FontRef font;
    GuiAlign textAlign = GuiAlign::MiddleCenter;  ///< how text stands on its point
    const SceneObject* object = nullptr;  ///< valid until the next frame; empty after a scene load
};
struct DrawList {
    Color clearColor{0.05f, 0.05f, 0.1f, 1};
    std::vector<DrawItem> scene;
    std::vector<GuiCommand> gui;
};

struct EngineServices {
    std::unique_ptr<SettingsStore> store;  ///< default: in memory
    std::unique_ptr<LocalClock> clock;     ///< default: a FakeClock
    std::unique_ptr<AdNetwork> ads;        ///< default: none (components skip ads)
    std::unique_ptr<AudioSink> audio;      ///< default: a recorder
    std::filesystem::path assetsRoot;      ///< default: DefaultAssetsRoot()
    uint64_t seed = 0x5eed5107ULL;
};

class Engine {
public:
    explicit Engine(EngineServices services = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- the frame loop ------------------------------------------------------------------------
    /// One frame, in this order:
    ///  1. time advances by input.dt; the ad network advances;
    ///  2. physics step (bodies fall before anyone looks at them this frame);
    ///  3. Start for components that have not started (so a component created last frame sees
    ///     a complete world before its first update);
    ///  4. FrameUpdate of every active component, over a copy of the list, so components can
    ///     create and remove objects while it runs;
    ///  5. routines and delayed calls that are due (a delayed call queued while they run waits
    ///     for the next frame; a 0-second wait started during this frame resumes next frame);
    ///  6. GUI pass of every active component;
    ///  7. draw list built from the scene views;
    ///  8. a scene load asked for during the frame takes effect; removed objects are freed.
    void RunFrame(const FrameInput& input);
    const DrawList& LastDrawList() const { return drawList_; }
    /// Headless simulation can skip building draw lists (the GUI pass still runs).
    void SetDrawing(bool on) { drawing_ = on; }
    uint64_t FrameCount() const { return frame_; }

    // --- time ----------------------------------------------------------------------------------
    float DeltaTime() const { return static_cast<float>(dt_); }
    /// Seconds since the engine started (sum of frame times).
    double Time() const { return time_; }

    // --- objects -------------------------------------------------------------------------------
    /// A new empty root object at the scene origin.
    ObjectRef CreateObject(const std::string& name);
    /// Builds an object tree from a template at a position and rotation; SetUp of its components
    /// runs after the whole tree is built.
    ObjectRef Instantiate(const ObjectTemplate& tmpl, Vec3 position = {}, Vec3 rotation = {});
    /// Removes an object with its children and components at once; handles to them turn empty.
    void Remove(SceneObject* object);
    void Remove(const ObjectRef& object) { if (auto* o = object.get()) Remove(o); }
    SceneObject* FindWithTag(const std::string& tag) const;
    std::vector<SceneObject*> FindAllWithTag(const std::string& tag) const;
    SceneObject* Find(const std::string& name) const;
    /// Every live root object, in creation order.
    std::vector<SceneObject*> Roots() const;
    /// Every live object, in creation order.
    std::vector<SceneObject*> AllObjects() const;

    /// While a batch is open, SetUp of new components waits until the batch closes (scene loads
    /// and templates: every object exists and is configured before anyone's SetUp runs).
    void BeginBatch();
    void EndBatch();

    // --- scenes --------------------------------------------------------------------------------
    void RegisterScene(const std::string& name, SceneBuilder builder);
    /// Finds builders for names nobody registered (the scene files).
    void SetSceneResolver(std::function<std::optional<SceneBuilder>(const std::string&)> r);
    /// Loads at the end of the current frame (at once when called outside a frame). Objects kept
    /// across loads stay; all others are removed. Returns false for an unknown scene.
    bool LoadScene(const std::string& name);
    const std::string& CurrentScene() const { return sceneName_; }
    /// The last scene load failure (unknown name, or the builder threw), empty if none.
    const std::string& LastSceneError() const { return sceneError_; }

    // --- services ------------------------------------------------------------------------------
    Input& input() { return input_; }
    Gui& gui() { return gui_; }
    SettingsStore& store() { return *services_.store; }
    LocalClock& clock() { return *services_.clock; }
    Random& random() { return random_; }
    /// The generator of visual effects (particles): kept apart from random(), so that how many
    /// particles fly never changes which symbols a seeded game draws.
    Random& effectsRandom() { return effectsRandom_; }
    AdNetwork* ads() { return services_.ads.get(); }
    AudioSink& audio() { return *services_.audio; }
    Assets& assets() { return *assets_; }
    Physics& physics() { return *physics_; }
    Scheduler& scheduler() { return *scheduler_; }
    Vec2 ScreenSize() const { return screen_; }
    void SetScreenSize(Vec2 s) { screen_ = s; }
    /// Replaces a service (tests).
    void SetStore(std::unique_ptr<SettingsStore> s) { services_.store = std::move(s); }
    void SetAds(std::unique_ptr<AdNetwork> a) { services_.ads = std::move(a); }
    void SetClock(std::unique_ptr<LocalClock> c) { services_.clock = std::move(c); }

    /// The scene view that draws the scene (lowest depth), or nullptr.
    SceneView* MainView() const;

    /// Asks the run to end (the desktop loop and headless drivers honour it).
    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

private:
    friend class SceneObject;
    friend class Component;
    void Register(SceneObject* o);
    void Attached(Component* c);
    void RemoveTree(SceneObject* o);
    void DoLoadScene();
    void BuildDrawList();
    void FreeGarbage();

    EngineServices services_;
    std::unique_ptr<Assets> assets_;
    std::unique_ptr<Physics> physics_;
    std::unique_ptr<Scheduler> scheduler_;
    Input input_;
    Gui gui_;
    Random random_;
    Random effectsRandom_{0xeffec75ULL, 0x5ca77e2ULL};
    DrawList drawList_;
    Vec2 screen_{1280, 720};

    std::vector<std::shared_ptr<SceneObject>> roots_;
    std::vector<SceneObject*> all_;  // creation order; removed entries are dropped at frame end
    std::vector<Component*> components_;
    std::vector<Component*> drawables_;  // sprites, lines, texts, particles, in creation order
    std::vector<SceneView*> views_;
    std::vector<Component*> pendingSetUp_;
    struct DrawKey {
        float z;
        int order;
        uint32_t seq;
    };
    std::vector<DrawKey> drawKeys_;
    std::vector<DrawItem> drawPool_;
    std::vector<std::shared_ptr<SceneObject>> garbage_;
    int batchDepth_ = 0;
    bool inFrame_ = false;
    uint64_t nextId_ = 1;

    std::map<std::string, SceneBuilder> scenes_;
    std::function<std::optional<SceneBuilder>(const std::string&)> resolver_;
    std::optional<SceneBuilder> pendingScene_;
    std::string pendingSceneName_, sceneName_, sceneError_;

    double time_ = 0, dt_ = 0;
    uint64_t frame_ = 0;
    bool quitRequested_ = false;
    bool drawing_ = true;
};

}  // namespace platform
    bool shuttingDown_ = false;

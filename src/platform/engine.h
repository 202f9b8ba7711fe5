#pragma once
// The engine: owns the scene's objects, runs the frame loop, and hands out the services (time,
// input, GUI, sound, settings store, clock, random source, ad network, assets).
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ad_card.h"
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
    Vec2 center;         ///< screen pixels, origin top left
    Vec2 size;           ///< screen pixels
    float rotation = 0;  ///< degrees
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
/// One frame's drawing: the scene items in drawing order, then the GUI commands of the GUI pass.
struct DrawList {
    Color clearColor{0.05f, 0.05f, 0.1f, 1};
    std::vector<DrawItem> scene;
    std::vector<GuiCommand> gui;
};

/// Whether two draw lists show the same picture: every item and GUI command alike in what is
/// drawn (the objects drawn from, style names and press states aside).
bool SameDrawing(const DrawList& a, const DrawList& b);

/// The services an engine is made with; every one left empty gets the default named beside it.
/// The engine owns them from then on.
struct EngineServices {
    std::unique_ptr<SettingsStore> store;  ///< default: in memory
    std::unique_ptr<LocalClock> clock;     ///< default: a FakeClock
    std::unique_ptr<AdNetwork> ads;        ///< default: none (components skip ads)
    std::unique_ptr<AudioSink> audio;      ///< default: NullAudio (heard nowhere)
    std::filesystem::path assetsRoot;      ///< default: DefaultAssetsRoot()
    uint64_t seed = 0x5eed5107ULL;
};

/// Owns the objects of the scene and the services; one thread, one engine per game.
class Engine {
  public:
    /// Fills in every service left empty; throws nothing of its own (a service's constructor may).
    explicit Engine(EngineServices services = {});
    /// Removes every object (each component's OnRemove runs) and ends every routine. Lets no
    /// exception escape: a component that throws while it is removed is logged as an error and the
    /// shutdown goes on.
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
    ///  6. GUI pass of every active component, then the ad network's card while one shows (the
    ///     frame's presses, touches and keys are the card's alone then: steps 4 and 6 see none);
    ///  7. draw list built from the scene views;
    ///  8. a scene load asked for during the frame takes effect; removed objects are freed.
    void RunFrame(const FrameInput& input);
    /// The draw list of the last frame (empty before the first); valid until the next RunFrame.
    const DrawList& LastDrawList() const { return drawList_; }
    /// Whether the last frame's draw list differs from the one before it in anything that shows
    /// (the objects drawn from and the GUI's press state do not count). True for the first frame
    /// and for the first one drawn after frames that built none. A backend need not redraw a
    /// frame that changed nothing: the screen already shows it.
    bool DrawListChanged() const { return drawListChanged_; }
    /// The scene time at which the earliest routine waiting out seconds, or the earliest delayed
    /// call, is due; nothing when none is queued. A loop that runs frames slowly while nothing
    /// moves runs one then, so that a timer acts on time.
    std::optional<double> NextTimedWake() const;
    /// Headless simulation can skip building draw lists (the GUI pass still runs).
    void SetDrawing(bool on) { drawing_ = on; }
    /// Frames run so far; the first RunFrame makes it 1.
    uint64_t FrameCount() const { return frame_; }

    // --- time ----------------------------------------------------------------------------------
    /// The current (or last) frame's duration in seconds; 0 before the first frame.
    float DeltaTime() const { return static_cast<float>(dt_); }
    /// Seconds since the engine started (sum of frame times).
    double Time() const { return time_; }

    // --- objects -------------------------------------------------------------------------------
    /// A new empty, active root object at the scene origin. Valid at any time, also during a frame
    /// (its components start in the next frame).
    ObjectRef CreateObject(const std::string& name);
    /// Builds an object tree from a template at a world position and rotation and returns its
    /// root; SetUp of its components runs after the whole tree is built. An empty template gives
    /// an empty handle; an exception from the template propagates, and what it built so far stays.
    ObjectRef Instantiate(const ObjectTemplate& tmpl, Vec3 position = {}, Vec3 rotation = {});
    /// Removes an object with its children and components at once (OnRemove runs for each);
    /// handles to them turn empty. Null or an object already removed does nothing.
    void Remove(SceneObject* object);
    /// The same through a handle; an empty handle does nothing.
    void Remove(const ObjectRef& object) {
        if (auto* o = object.get()) Remove(o);
    }
    /// The first object (in creation order) with this tag that is active in the hierarchy, or
    /// nullptr. Inactive and removed objects are never found. The pointer is valid until the
    /// object is removed; keep a handle (ref()) across frames.
    SceneObject* FindWithTag(const std::string& tag) const;
    /// Every object with this tag that is active in the hierarchy, in creation order.
    std::vector<SceneObject*> FindAllWithTag(const std::string& tag) const;
    /// The first object (in creation order) with this name that is active in the hierarchy, or
    /// nullptr. For an inactive object, walk from its parent with SceneObject::FindChild.
    SceneObject* Find(const std::string& name) const;
    /// Every object not removed, active or not, in creation order.
    std::vector<SceneObject*> AllObjects() const;

    /// While a batch is open, SetUp of new components waits until the batch closes (scene loads
    /// and templates: every object exists and is configured before anyone's SetUp runs). Batches
    /// nest; the outermost EndBatch runs the waiting SetUps, in the order the components were
    /// added. An EndBatch without a BeginBatch does nothing.
    void BeginBatch();
    void EndBatch();

    // --- scenes --------------------------------------------------------------------------------
    /// Makes `name` loadable; a second registration of a name replaces the first.
    void RegisterScene(const std::string& name, SceneBuilder builder);
    /// Finds builders for names nobody registered (the scene files). The resolver returns nothing
    /// for a name it does not know and may throw to refuse a broken file (the load then fails with
    /// its message).
    void SetSceneResolver(std::function<std::optional<SceneBuilder>(const std::string&)> r);
    /// Loads at the end of the current frame (at once when called outside a frame). Objects kept
    /// across loads stay; all others are removed. Returns false for an unknown scene.
    bool LoadScene(const std::string& name);
    /// The name of the last scene loaded (empty before the first load).
    const std::string& CurrentScene() const { return sceneName_; }
    /// The last scene load failure (unknown name, or the builder threw), empty if none.
    const std::string& LastSceneError() const { return sceneError_; }

    // --- services ------------------------------------------------------------------------------
    // Each returns a service that lives as long as the engine (a Set* below replaces it: do not
    // keep a reference to a service across a replacement).

    /// This frame's input, as the backend gave it to RunFrame.
    Input& input() { return input_; }
    /// The immediate-mode GUI; its drawing calls are valid only inside a GuiPass.
    Gui& gui() { return gui_; }
    SettingsStore& store() { return *services_.store; }
    LocalClock& clock() { return *services_.clock; }
    /// The generator of everything the rules draw (symbols, prizes), seeded from the services.
    Random& random() { return random_; }
    /// The generator of visual effects (particles): kept apart from random(), so that how many
    /// particles fly never changes which symbols a seeded game draws.
    Random& effectsRandom() { return effectsRandom_; }
    /// The ad network, or nullptr when the engine has none (components then skip their ads).
    AdNetwork* ads() { return services_.ads.get(); }
    AudioSink& audio() { return *services_.audio; }
    /// The player's volume of a channel, 0 to 1 (1 until set); sound outputs multiply their own
    /// volume by it, and playing ones follow a change within a frame.
    float ChannelVolume(SoundChannel c) const { return channelVolume_[static_cast<size_t>(c)]; }
    /// Clamps to 0..1; a value that is no number counts as 1.
    void SetChannelVolume(SoundChannel c, float volume);
    Assets& assets() { return *assets_; }
    /// Engine side (platform sources only include physics_internal.h, which defines it).
    Physics& physics() { return *physics_; }
    /// Engine side: game code waits with Routine and calls later with Component::Invoke.
    Scheduler& scheduler() { return *scheduler_; }
    /// The display size in logical pixels; RunFrame takes it from FrameInput::screenSize.
    Vec2 ScreenSize() const { return screen_; }
    /// Sets the display size until the next RunFrame (for projections before the first frame).
    void SetScreenSize(Vec2 s) { screen_ = s; }
    /// Replace a service (tests); the old one is destroyed at once, so nobody may still hold it.
    void SetStore(std::unique_ptr<SettingsStore> s) { services_.store = std::move(s); }
    void SetAds(std::unique_ptr<AdNetwork> a) { services_.ads = std::move(a); }
    void SetClock(std::unique_ptr<LocalClock> c) { services_.clock = std::move(c); }
    /// The colours the ad network's card is drawn in (the platform's plain ones until set).
    void SetAdCardLook(const AdCardLook& look) { adCardLook_ = look; }

    /// The scene view that draws the scene (lowest depth), or nullptr.
    SceneView* MainView() const;

    /// Asks the run to end (the desktop loop and headless drivers honour it); cannot be undone.
    void RequestQuit() { quitRequested_ = true; }
    /// Whether anyone asked the run to end.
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
    AdCardLook adCardLook_;
    std::unique_ptr<Assets> assets_;
    std::unique_ptr<Physics> physics_;
    std::unique_ptr<Scheduler> scheduler_;
    Input input_;
    Gui gui_;
    Random random_;
    Random effectsRandom_{0xeffec75ULL, 0x5ca77e2ULL};
    DrawList drawList_, previousDrawList_;
    bool drawListChanged_ = true, havePreviousDrawList_ = false;
    Vec2 screen_ = kDefaultScreenSize;
    std::array<float, 2> channelVolume_{1, 1};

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
    bool shuttingDown_ = false;
};

}  // namespace platform

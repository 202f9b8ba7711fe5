/*
 * Runs the scene: it tracks objects and components, drives each frame, swaps scenes and turns
 * drawable components into a sorted draw list. Objects are owned through roots_ and their parents'
 * child lists, then by garbage_ once removed; the other lists hold plain pointers to them. Removal
 * marks and detaches a tree at once, but its memory stays until FreeGarbage at the end of a frame,
 * so a loop over those lists has to skip removed entries. A new component passes through Attached,
 * gets SetUp at once or when the outermost batch closes, and gets Start from a later pass of
 * RunFrame.
 */
#include "platform/engine.h"

#include <algorithm>

#include "platform/ad_card.h"
#include "platform/drawing.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/physics_internal.h"
#include "platform/scene_view.h"
#include "platform/scheduler.h"

namespace platform {

// The seed is read from services_, because s has already been moved from. This relies on services_
// being declared before random_ in the class.
Engine::Engine(EngineServices s) : services_(std::move(s)), random_(services_.seed) {
    if (!services_.store) services_.store = SettingsStore::OpenMemory();
    if (!services_.clock) services_.clock = std::make_unique<FakeClock>();
    if (!services_.audio) services_.audio = std::make_unique<NullAudio>();
    assets_ = std::make_unique<Assets>(services_.assetsRoot.empty() ? DefaultAssetsRoot()
                                                                    : services_.assetsRoot);
    physics_ = std::make_unique<Physics>();
    scheduler_ = std::make_unique<Scheduler>(*this);
}

Engine::~Engine() {
    // An exception leaving a destructor ends the program, with the store and the other services
    // never closed. A component that fails as it lets go (OnRemove) is logged, and the rest of
    // the shutdown goes on.
    shuttingDown_ = true;
    try {
        scheduler_->Clear();
        // RemoveTree erases from roots_, so the loop walks a copy.
        auto roots = roots_;
        for (auto& r : roots)
            RemoveTree(r.get());
        // The lists of plain pointers are emptied before garbage_ lets go of the objects they
        // point to.
        components_.clear();
        drawables_.clear();
        views_.clear();
        all_.clear();
        garbage_.clear();
        roots_.clear();
    } catch (...) {
        // Only a failure outside the components' own code gets here (out of memory).
    }
}

// --- objects -----------------------------------------------------------------------------------

void Engine::Register(SceneObject* o) {
    // Ids start at 1 and are not reused, even after an object is removed.
    o->id_ = nextId_++;
    all_.push_back(o);
}

ObjectRef Engine::CreateObject(const std::string& name) {
    auto o = std::make_shared<SceneObject>(*this, name);
    roots_.push_back(o);
    Register(o.get());
    return o->ref();
}

void Engine::Attached(Component* c) {
    components_.push_back(c);
    // Classified once, so the draw list never asks every component what it is.
    if (dynamic_cast<SpriteView*>(c))
        c->drawKind_ = Component::DrawKind::Sprite;
    else if (dynamic_cast<LineStrip*>(c))
        c->drawKind_ = Component::DrawKind::Line;
    else if (dynamic_cast<TextLabel*>(c))
        c->drawKind_ = Component::DrawKind::Text;
    else if (dynamic_cast<ParticleEmitter*>(c))
        c->drawKind_ = Component::DrawKind::Particles;
    // Entries are appended in creation order, which BuildDrawList relies on to settle ties between
    // items of equal depth and sorting order.
    if (c->drawKind_ != Component::DrawKind::None) drawables_.push_back(c);
    if (auto* v = dynamic_cast<SceneView*>(c)) views_.push_back(v);
    if (batchDepth_ > 0) {
        // Until EndBatch reaches it, the component has setUpDone_ false, and RunFrame will not
        // start it.
        pendingSetUp_.push_back(c);
    } else {
        c->setUpDone_ = true;
        c->SetUp();
    }
}

void Engine::SetChannelVolume(SoundChannel c, float volume) {
    // A value that is no number fails both comparisons and so ends at 1; -0.5 becomes 0 and 2
    // becomes 1.
    channelVolume_[static_cast<size_t>(c)] =
        volume >= 0 ? std::min(volume, 1.0f) : (volume < 0 ? 0.0f : 1.0f);
}

void Engine::BeginBatch() {
    ++batchDepth_;
}

void Engine::EndBatch() {
    // The first test short-circuits, so an unmatched call never takes the depth below zero.
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    // The waiting list is moved out because a SetUp may itself instantiate a template, and that
    // inner batch fills and empties pendingSetUp_ while this loop runs.
    auto pending = std::move(pendingSetUp_);
    pendingSetUp_.clear();
    for (Component* c : pending) {
        // An earlier SetUp in this loop may have removed the component. Its pointer can still be
        // read, since removed objects are kept in garbage_.
        if (c->IsRemoved() || c->setUpDone_) continue;
        c->setUpDone_ = true;
        c->SetUp();
    }
}

ObjectRef Engine::Instantiate(const ObjectTemplate& tmpl, Vec3 position, Vec3 rotation) {
    if (!tmpl) return {};
    BeginBatch();
    ObjectRef root;
    try {
        root = tmpl(*this);
    } catch (...) {
        // The batch is closed on failure too; otherwise the depth would stay raised and later
        // components would wait for a SetUp that never comes. Components built before the
        // exception get theirs here.
        EndBatch();
        throw;
    }
    if (SceneObject* r = root.get()) {
        // The root is placed while the batch is still open, so each SetUp in the tree already sees
        // the final position and rotation.
        r->SetPosition(position);
        r->SetRotation(rotation);
    }
    EndBatch();
    return root;
}

// Collects the tree by walking a growing list, parents before their children, then marks, notifies
// and detaches. Only the top object is taken out of its parent's list or roots_; its descendants
// stay attached to it and are kept alive through it.
void Engine::RemoveTree(SceneObject* o) {
    // Mark the whole tree first, so handles are empty before any OnRemove runs.
    std::vector<SceneObject*> tree{o};
    for (size_t i = 0; i < tree.size(); ++i)
        for (auto& c : tree[i]->children_)
            tree.push_back(c.get());
    for (SceneObject* t : tree)
        t->removed_ = true;
    for (SceneObject* t : tree)
        for (auto& c : t->components_) {
            if (!shuttingDown_) {
                c->OnRemove();
                continue;
            }
            try {
                c->OnRemove();
            } catch (const std::exception& e) {
                log::Error("while the engine shut down, a component of \"" + t->name +
                           "\" failed to let go: " + e.what());
            } catch (...) {
                log::Error("while the engine shut down, a component of \"" + t->name +
                           "\" failed to let go");
            }
        }
    // This reference keeps the object alive when the erase below drops the owner's one; garbage_
    // then holds it until it is freed.
    std::shared_ptr<SceneObject> self = o->shared_from_this();
    auto& siblings = o->parent_ ? o->parent_->children_ : roots_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    garbage_.push_back(std::move(self));
}

void Engine::Remove(SceneObject* o) {
    if (!o || o->removed_) return;
    RemoveTree(o);
}

SceneObject* Engine::FindWithTag(const std::string& tag) const {
    for (SceneObject* o : all_)
        if (!o->removed_ && o->tag == tag && o->ActiveInHierarchy()) return o;
    return nullptr;
}

std::vector<SceneObject*> Engine::FindAllWithTag(const std::string& tag) const {
    std::vector<SceneObject*> r;
    for (SceneObject* o : all_)
        if (!o->removed_ && o->tag == tag && o->ActiveInHierarchy()) r.push_back(o);
    return r;
}

SceneObject* Engine::Find(const std::string& name) const {
    for (SceneObject* o : all_)
        if (!o->removed_ && o->name == name && o->ActiveInHierarchy()) return o;
    return nullptr;
}

std::vector<SceneObject*> Engine::AllObjects() const {
    std::vector<SceneObject*> r;
    r.reserve(all_.size());
    for (SceneObject* o : all_)
        if (!o->removed_) r.push_back(o);
    return r;
}

SceneView* Engine::MainView() const {
    SceneView* best = nullptr;
    for (SceneView* v : views_) {
        if (v->IsRemoved() || !v->enabled || !v->drawsScene) continue;
        if (!v->object().ActiveInHierarchy()) continue;
        // The comparison is strict, so of two views with the same depth the one created first
        // wins.
        if (!best || v->depth < best->depth) best = v;
    }
    return best;
}

// --- scenes ------------------------------------------------------------------------------------

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) {
    scenes_[name] = std::move(builder);
}

void Engine::SetSceneResolver(std::function<std::optional<SceneBuilder>(const std::string&)> r) {
    resolver_ = std::move(r);
}

bool Engine::LoadScene(const std::string& name) {
    std::optional<SceneBuilder> builder;
    // A registered builder takes precedence over the resolver. It is copied, not moved, so the
    // same scene can be loaded again.
    if (auto it = scenes_.find(name); it != scenes_.end()) {
        builder = it->second;
    } else if (resolver_) {
        try {
            builder = resolver_(name);
        } catch (const std::exception& e) {
            sceneError_ = e.what();
            log::Error(sceneError_);
            return false;
        }
    }
    // A failed lookup returns before pendingScene_ is touched, so a load already asked for in this
    // frame still takes place.
    if (!builder) {
        sceneError_ = "unknown scene \"" + name + "\"";
        log::Error(sceneError_);
        return false;
    }
    sceneError_.clear();
    // When several loads are asked for in one frame, the last successful request replaces the
    // earlier ones.
    pendingScene_ = std::move(builder);
    pendingSceneName_ = name;
    // Outside a frame the scene is swapped right here, but the memory of the removed objects is
    // freed only at the end of the next frame.
    if (!inFrame_) DoLoadScene();
    return true;
}

void Engine::DoLoadScene() {
    SceneBuilder builder = std::move(*pendingScene_);
    // The request is cleared before it is carried out; left set, it would make RunFrame load the
    // scene again after the next frame.
    pendingScene_.reset();
    // The last draw list outlives the objects it was drawn from.
    for (DrawList* list : {&drawList_, &previousDrawList_})
        for (DrawItem& d : list->scene)
            d.object = nullptr;
    // The copy allows RemoveTree to change roots_. The removed_ test covers a root that another
    // object's OnRemove has already removed.
    for (auto& r : std::vector<std::shared_ptr<SceneObject>>(roots_))
        if (!r->keepAcrossLoads_ && !r->removed_) RemoveTree(r.get());
    scheduler_->DropDead();
    sceneName_ = pendingSceneName_;
    BeginBatch();
    try {
        builder(*this);
    } catch (const std::exception& e) {
        // A builder that throws leaves what it had built in the scene, and those components still
        // get SetUp below. LoadScene has accepted the name by then, so the failure shows only in
        // LastSceneError and the log.
        sceneError_ = "scene \"" + sceneName_ + "\" failed to build: " + e.what();
        log::Error(sceneError_);
    }
    EndBatch();
}

// --- the frame ---------------------------------------------------------------------------------

namespace {
bool SameItem(const DrawItem& a, const DrawItem& b) {
    return a.kind == b.kind && a.center == b.center && a.size == b.size &&
           a.rotation == b.rotation && a.flipX == b.flipX && a.texture == b.texture &&
           a.color == b.color && a.points == b.points && a.width == b.width && a.text == b.text &&
           a.fontSize == b.fontSize && a.font == b.font && a.textAlign == b.textAlign;
}
bool SameCommand(const GuiCommand& a, const GuiCommand& b) {
    const GuiStyle &x = a.style, &y = b.style;
    return a.kind == b.kind && a.rect == b.rect && a.clip == b.clip && a.text == b.text &&
           a.texture == b.texture && a.color == b.color && a.fontSize == b.fontSize &&
           x.fontSize == y.fontSize && x.alignment == y.alignment && x.textColor == y.textColor &&
           x.background == y.background && x.backgroundColor == y.backgroundColor;
}
}  // namespace

bool SameDrawing(const DrawList& a, const DrawList& b) {
    // This form of std::equal also compares lengths, so an item added or gone counts as a
    // difference.
    return a.clearColor == b.clearColor &&
           std::equal(a.scene.begin(), a.scene.end(), b.scene.begin(), b.scene.end(), SameItem) &&
           std::equal(a.gui.begin(), a.gui.end(), b.gui.begin(), b.gui.end(), SameCommand);
}

std::optional<double> Engine::NextTimedWake() const {
    return scheduler_->NextDueAt();
}

// Asked again before each call rather than once a frame, because one component may remove or
// switch off another that comes later in the same pass.
static bool Live(Component* c) {
    return !c->IsRemoved() && c->enabled && c->object().ActiveInHierarchy();
}

void Engine::RunFrame(const FrameInput& in) {
    inFrame_ = true;
    ++frame_;
    dt_ = in.dt;
    time_ += in.dt;
    screen_ = in.screenSize;
    input_.Set(in);
    if (services_.ads) services_.ads->Update(time_);
    // An ad card covers the game: this frame's presses, touches and keys are the card's alone.
    const bool cardUp = services_.ads && services_.ads->Showing();
    // cardUp is settled once, before any component runs, and holds for the whole frame. The
    // pointer's position is still passed on to the components; only the new presses, touches and
    // keys are withheld.
    if (cardUp) {
        FrameInput covered = in;
        covered.pointerPressed = false;
        covered.touches.clear();
        covered.keysPressed.clear();
        input_.Set(std::move(covered));
    }

    physics_->Step(dt_);

    // Components added during the passes below are not in this copy, so they start next frame.
    // Those removed meanwhile stay readable until FreeGarbage.
    std::vector<Component*> snapshot = components_;
    for (Component* c : snapshot) {
        if (!c->started_ && c->setUpDone_ && Live(c)) {
            c->started_ = true;
            c->Start();
        }
    }
    // A separate loop, so every Start of this frame has run before the first FrameUpdate.
    for (Component* c : snapshot)
        if (c->started_ && Live(c)) c->FrameUpdate();

    scheduler_->RunDue();

    std::optional<Vec2> press;
    // Input counts y from the bottom and the GUI from the top: on a screen 720 high, a press at y
    // 700 becomes 20. A pointer press wins over touches, and of the touches the first that began
    // counts.
    if (in.pointerPressed) press = Vec2{in.pointer.x, screen_.y - in.pointer.y};
    for (const Touch& t : in.touches)
        if (t.phase == TouchPhase::Began && !press)
            press = Vec2{t.position.x, screen_.y - t.position.y};
    GuiKeys keys;
    for (platform::Key k : in.keysPressed) {
        keys.next = keys.next || k == platform::Key::Tab;
        keys.previous = keys.previous || k == platform::Key::BackTab;
        keys.activate = keys.activate || k == platform::Key::Enter || k == platform::Key::Space;
    }
    gui_.BeginFrame(screen_, {in.pointer.x, screen_.y - in.pointer.y},
                    cardUp ? std::nullopt : press, keys);
    snapshot = components_;
    for (Component* c : snapshot)
        if (c->started_ && Live(c)) c->GuiPass();
    // The card over everything (also one that a component showed during this frame; its press,
    // if any, was the components').
    bool skip = false;
    // The card is asked for again after the GUI passes, so one shown during this frame is drawn at
    // once, on top.
    if (const std::optional<AdCard> card = services_.ads ? services_.ads->Card() : std::nullopt) {
        gui_.SetPress(cardUp ? press : std::nullopt);
        skip = DrawAdCard(gui_, *card, adCardLook_);
    }
    gui_.EndFrame();
    if (skip) services_.ads->Skip();

    if (drawing_) {
        // The list before is kept to tell whether this frame shows anything new.
        std::swap(drawList_, previousDrawList_);
        // After the swap drawList_ holds the list of two frames ago. BuildDrawList sets the clear
        // colour only when there is a view, so the latest one is carried over for frames without.
        drawList_.clearColor = previousDrawList_.clearColor;
        BuildDrawList();
        drawListChanged_ = !havePreviousDrawList_ || !SameDrawing(drawList_, previousDrawList_);
        havePreviousDrawList_ = true;
    } else {
        // Forgetting the old list makes the first frame drawn after this one count as changed.
        havePreviousDrawList_ = false;
        drawListChanged_ = true;
    }
    inFrame_ = false;

    // The load comes after drawing, so this frame still shows the old scene, and before
    // FreeGarbage, so the old objects are freed in the same frame.
    if (pendingScene_) DoLoadScene();
    FreeGarbage();
}

void Engine::FreeGarbage() {
    if (garbage_.empty()) return;
    scheduler_->DropDead();
    auto dead = [](auto* p) { return p->IsRemoved(); };
    // Each list of plain pointers is purged while the objects still exist, because the test reads
    // through the pointer. A new list of this kind needs its own purge here, before garbage_ is
    // emptied.
    components_.erase(std::remove_if(components_.begin(), components_.end(), dead),
                      components_.end());
    drawables_.erase(std::remove_if(drawables_.begin(), drawables_.end(), dead), drawables_.end());
    views_.erase(std::remove_if(views_.begin(), views_.end(), dead), views_.end());
    pendingSetUp_.erase(std::remove_if(pendingSetUp_.begin(), pendingSetUp_.end(), dead),
                        pendingSetUp_.end());
    all_.erase(std::remove_if(all_.begin(), all_.end(), dead), all_.end());
    // Freeing may run destructors that remove more; loop until settled.
    while (!garbage_.empty()) {
        auto g = std::move(garbage_);
        garbage_.clear();
        g.clear();
    }
}

// --- drawing -----------------------------------------------------------------------------------

static GuiAlign ToGuiAlign(TextAlign a) {
    switch (a) {
        case TextAlign::UpperLeft:
            return GuiAlign::UpperLeft;
        case TextAlign::UpperCenter:
            return GuiAlign::UpperCenter;
        case TextAlign::MiddleLeft:
            return GuiAlign::MiddleLeft;
        case TextAlign::MiddleRight:
            return GuiAlign::MiddleRight;
        case TextAlign::LowerCenter:
            return GuiAlign::LowerCenter;
        case TextAlign::MiddleCenter:
            break;
    }
    return GuiAlign::MiddleCenter;
}

void Engine::BuildDrawList() {
    drawList_.scene.clear();
    drawList_.gui = gui_.TakeCommands();
    SceneView* view = MainView();
    // Without a view the scene part stays empty, but the GUI commands taken above are still drawn.
    if (!view) return;
    drawList_.clearColor = view->background;
    // orthographicSize is half the visible height in scene units: 5 on a screen 720 high gives 72
    // pixels per unit.
    const float ppu = screen_.y / (2 * view->orthographicSize);
    const Vec3 eye = view->object().Position();
    auto toGui = [&](Vec3 p) {
        // Moves the view's position to the middle of the screen and turns y downwards. At 1280 by
        // 720, 72 pixels per unit and the view at the origin, the point (1, 2) lands on (712,
        // 216).
        return Vec2{(p.x - eye.x) * ppu + screen_.x * 0.5f,
                    screen_.y - ((p.y - eye.y) * ppu + screen_.y * 0.5f)};
    };
    // Items go into a pool once; only small keys are sorted.
    using Key = DrawKey;
    std::vector<Key>& keys = drawKeys_;
    std::vector<DrawItem>& pool = drawPool_;
    keys.clear();
    pool.clear();
    auto add = [&](float z, int order, DrawItem&& d) {
        // seq is both the item's index in the pool and its creation order, so the pool must not be
        // reordered before the items are moved out.
        keys.push_back({z, order, static_cast<uint32_t>(pool.size())});
        pool.push_back(std::move(d));
    };
    for (Component* c : drawables_) {
        if (c->IsRemoved() || !c->enabled || !c->object().ActiveInHierarchy()) continue;
        SceneObject& o = c->object();
        switch (c->drawKind_) {
            case Component::DrawKind::Sprite: {
                auto* sv = static_cast<SpriteView*>(c);
                if (!sv->sprite) break;
                DrawItem d;
                d.kind = DrawItem::Sprite;
                Vec3 p = o.Position();
                d.center = toGui(p);
                Vec2 e = sv->BoundsExtents();
                d.size = {2 * e.x * ppu, 2 * e.y * ppu};
                Vec3 rot = o.Rotation();
                d.rotation = rot.z;
                // A half turn about y shows the picture mirrored, and together with flipX the two
                // cancel out. The fmod lets 540 and -180 count as half turns too.
                d.flipX = sv->flipX != (std::abs(std::fmod(rot.y, 360.0f)) == 180.0f);
                d.texture = sv->sprite;
                d.color = sv->color * (sv->material ? sv->material->color : Color::White());
                d.object = &o;
                add(p.z, sv->sortingOrder, std::move(d));
                break;
            }
            case Component::DrawKind::Line: {
                auto* ls = static_cast<LineStrip*>(c);
                DrawItem d;
                d.kind = DrawItem::Line;
                float z = 0;
                d.points.reserve(ls->points.size());
                for (const Vec3& p : ls->points) {
                    d.points.push_back(toGui(p));
                    z += p.z;
                }
                // A strip is sorted as a whole by the mean depth of its points; z values 0 and 2
                // give 1. An empty strip keeps 0 and avoids dividing by zero.
                if (!ls->points.empty()) z /= static_cast<float>(ls->points.size());
                // One width serves the whole strip, the mean of both ends: 0.1 and 0.3 at 72
                // pixels per unit give 14.4 pixels.
                d.width = 0.5f * (ls->startWidth + ls->endWidth) * ppu;
                d.color = ls->material ? ls->material->color : Color::White();
                d.object = &o;
                add(z, 0, std::move(d));
                break;
            }
            case Component::DrawKind::Text: {
                auto* tl = static_cast<TextLabel*>(c);
                if (tl->text.empty()) break;
                DrawItem d;
                d.kind = DrawItem::Text;
                Vec3 p = o.Position();
                d.center = toGui(p);
                d.text = tl->text;
                d.fontSize = tl->fontSize * ppu * std::abs(o.LossyScale().y);
                d.color = tl->color;
                d.font = tl->font;
                d.textAlign = ToGuiAlign(tl->alignment);
                d.object = &o;
                // The small step towards the viewer puts text over a sprite at its own depth,
                // while a sprite nearer by more than 0.01 still covers it. The order 1000 counts
                // only when depths are equal.
                add(p.z - 0.01f, 1000, std::move(d));
                break;
            }
            case Component::DrawKind::Particles: {
                auto* pe = static_cast<ParticleEmitter*>(c);
                for (const auto& pt : pe->Particles()) {
                    DrawItem d;
                    d.kind = DrawItem::Particle;
                    d.center = toGui(pt.position);
                    d.size = {pt.size * ppu, pt.size * ppu};
                    d.rotation = pt.angle;
                    d.texture = pe->sprite;
                    Color col = pe->color;
                    // Particles fade evenly with age: at 0.75 s of a 1.5 s life, half the alpha is
                    // left. The lower bound keeps a life of 0 from dividing by zero.
                    col.a *= 1.0f - pt.age / std::max(pt.life, 1e-3f);
                    d.color = col;
                    d.object = &o;
                    // The larger step puts particles over text as well when their depths match.
                    add(pt.position.z - 0.02f, 2000, std::move(d));
                }
                break;
            }
            case Component::DrawKind::None:
                break;
        }
    }
    // Farther (larger z) first; then sorting order; then creation order.
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.z != b.z) return a.z > b.z;
        if (a.order != b.order) return a.order < b.order;
        // No two keys share a seq, so the result is fully determined although std::sort is not
        // stable. Otherwise tied items could change places between frames and make an unchanged
        // picture count as new.
        return a.seq < b.seq;
    });
    drawList_.scene.reserve(keys.size());
    for (const Key& k : keys)
        drawList_.scene.push_back(std::move(pool[k.seq]));
}

}  // namespace platform

/*
 * Builds a drop machine of five columns and three rows in code on a headless engine, and drives it
 * for tests. The constructor creates the scene objects and wires them into the machine's public
 * fields inside one batch, so no component sets itself up half configured. The probe's overrides
 * each note the call and hand it on to DropSlots; its CalculatePayout may first swap in a window
 * from scriptedWindows. A window is 15 kinds stored column by column, top to bottom, and the
 * letters in DropWindow, the DropKind values and the entries of Kinds must keep one common order.
 */
#include "drop_fixture.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "machine/delay_destroy.h"
#include "platform/drawing.h"
#include "platform/physics.h"
#include "platform/scene_view.h"

namespace support {

using common::ButtonInfo;
using common::IconInfo;
using common::IconType;
using platform::Engine;
using platform::SceneObject;
using platform::Vec2;
using platform::Vec3;
using Freq = common::Frequency;
using Slot = common::LineNumbersInfo::slot;

namespace {

// Layout, in scene units. Symbols are 1.6 units square (256-pixel pictures at iconSize 0.625);
// the doors' tops sit at -2.8, so the stacks rest with centres at -2.0, -0.4 and 1.2 and every
// settled symbol lies well below height 5. The machine's spawn rule puts column r at
// x = 1.68 r - 4.65, so the view is centred on column 2.
constexpr float kIconSize = 0.625f;
constexpr float kSymbol = 1.6f;
constexpr float kDoorY = -3.0f;
constexpr float kViewX = 1.68f * 2 - 4.65f;
constexpr float kRowY[3] = {1.2f, -0.4f, -2.0f};  // row 0 (top) to row 2 (bottom)

// Doors and elbow points both take their x from here, so it has to match the machine's spawn rule
// or symbols would fall beside their floors. Column 0 lies at -4.65 and column 4 at 2.07; the step
// of 1.68 leaves a gap of 0.08 between doors 1.6 wide.
float ColumnX(int r) {
    return static_cast<float>(r) * 1.05f * kSymbol - 2.5f * kSymbol - 0.65f;
}

// Falls back to a generated picture of w by h pixels when the asset can't be loaded, so the
// fixture also works without the picture files. Only AssetError is caught; other exceptions leave
// the constructor.
platform::TextureRef Picture(Engine& e, const std::string& rel, int w, int h) {
    try {
        return e.assets().LoadTexture(rel);
    } catch (const platform::AssetError&) {
        const auto slash = rel.find_last_of('/');
        // The generated picture is named by the bare file name: "pictures/ui/coin.svg" gives
        // "coin". A path without a slash works too, because npos + 1 wraps to 0.
        std::string name = rel.substr(slash + 1);
        name = name.substr(0, name.find('.'));
        return e.assets().AddGenerated(name, w, h);
    }
}

platform::AudioClipRef Clip(Engine& e, const std::string& rel) {
    try {
        return e.assets().LoadClip(rel);
    } catch (const platform::AssetError&) {
        // Without the sound files the cues still need clips, named as the files would be.
        auto clip = std::make_shared<platform::AudioClip>();
        const auto slash = rel.find_last_of('/');
        // For "sounds/land.wav" the slash is at 6 and the dot at 11, so 11 - 6 - 1 = 4 characters
        // give "land". The search finds the first dot of the whole path, so folder names must not
        // contain one.
        clip->name = rel.substr(slash + 1, rel.find('.') - slash - 1);
        clip->length = 0.5;
        return clip;
    }
}

IconInfo Kind(Engine& e, const char* name, const char* picture, IconType type, Freq f, float two,
              float three, float four, float five) {
    IconInfo k;
    k.Name = name;
    k.sprite = Picture(e, std::string("pictures/symbols/") + picture + ".svg", 256, 256);
    k.iconType = type;
    k.frequency = f;
    k.xTwo = two;
    k.xThree = three;
    k.xFour = four;
    k.xFive = five;
    return k;
}

// Takes one slot per column, left to right; lineParent stays unset until the constructor has made
// the line's object.
common::LineInfo Line(std::array<Slot, 5> rows, Vec3 box, platform::Color color) {
    common::LineInfo line;
    line.LineNumbers = {rows[0], rows[1], rows[2], rows[3], rows[4]};
    line.lineBoxPosition = box;
    line.thisColor = color;
    return line;
}

}  // namespace

// Turns the readable rows into the column-by-column order of faceIcons. Throws
// std::invalid_argument for a row that is not five letters long or a letter outside the list, so a
// mistyped window stops the test at once.
std::array<int, 15> DropWindow(const char* top, const char* middle, const char* bottom) {
    // A letter's position is its kind, so this string must follow DropKind: 'R' gives 0 and 'X'
    // gives 8.
    static const std::string letters = "RBGYPOWSX";
    const char* rows[3] = {top, middle, bottom};
    std::array<int, 15> window{};
    for (int row = 0; row < 3; ++row) {
        const std::string text = rows[row];
        if (text.size() != 5)
            throw std::invalid_argument("a window row needs five letters: " + text);
        for (int c = 0; c < 5; ++c) {
            const auto k = letters.find(text[c]);
            if (k == std::string::npos)
                throw std::invalid_argument(std::string("no symbol kind ") + text[c]);
            // The second letter of the middle row, c = 1 and row = 1, lands in cell 4; the last
            // letter of the bottom row lands in cell 14.
            window[3 * c + row] = static_cast<int>(k);
        }
    }
    return window;
}

// --- the probe ---------------------------------------------------------------------------------

void ProbeDropSlots::SpawnSymbol(int r, int s) {
    spawns.push_back({engine().FrameCount(), r, s});
    DropSlots::SpawnSymbol(r, s);
}

// Notes only the frame of the draw, not the kind drawn; several draws in one frame give equal
// entries.
int ProbeDropSlots::GenerateNewID() {
    drawFrames.push_back(engine().FrameCount());
    return DropSlots::GenerateNewID();
}

// Slot records and faceIcons are written together so that both describe the same window. The
// machine must already have its five columns of three slots, since they are indexed without a
// check.
void ProbeDropSlots::SetWindow(const std::array<int, 15>& window) {
    for (int c = 0; c < 5; ++c)
        for (int s = 0; s < 3; ++s)
            reelInfo[c].slotOrder[s].ID = window[drop::CellOf(c, s)];
    faceIcons.assign(window.begin(), window.end());
}

void ProbeDropSlots::CalculatePayout() {
    // Each evaluation uses up one scripted window. Once the queue is empty, the machine evaluates
    // the symbols it really holds.
    if (!scriptedWindows.empty()) {
        SetWindow(scriptedWindows.front());
        scriptedWindows.pop_front();
    }
    // Must come before the sums below, which read the winningValue this evaluation leaves in each
    // line.
    DropSlots::CalculatePayout();
    double sum = 0;
    // Lines without a win are skipped, and the running sum goes through ToHundredths after each
    // addition so that it stays comparable with amounts kept in hundredths.
    for (const common::LineInfo& line : linesInfo.lineInfo)
        if (line.winningValue > 0) sum = common::ToHundredths(sum + line.winningValue);
    int scatters = 0;
    for (int k : faceIcons)
        if (iconInfo[k].iconType == IconType::Scatter) ++scatters;
    evaluations.push_back({engine().FrameCount(), faceIcons, sum, scatters});
}

// This is a plain function and not a coroutine, so the request is recorded at the call itself,
// even if the returned routine is never run.
platform::Routine ProbeDropSlots::Spin(double Deduction) {
    spinRequests.push_back(Deduction);
    return DropSlots::Spin(Deduction);
}

void ProbeDropSlots::AddCoins(double amount, bool increment) {
    credits.push_back(amount);
    DropSlots::AddCoins(amount, increment);
}

// Clears the records only. Windows still waiting in scriptedWindows stay queued for the next
// evaluations.
void ProbeDropSlots::ClearProbe() {
    spawns.clear();
    drawFrames.clear();
    evaluations.clear();
    spinRequests.clear();
    credits.clear();
}

// --- the scene ---------------------------------------------------------------------------------

std::vector<IconInfo> DropFixture::Kinds(Engine& e) {
    std::vector<IconInfo> k(DropKindCount);
    k[R] = Kind(e, "Red", "gem_red", IconType::Normal, Freq::MostCommon, 0, 2, 5, 10);
    k[B] = Kind(e, "Blue", "gem_blue", IconType::Normal, Freq::MostCommon, 0, 2, 5, 10);
    k[G] = Kind(e, "Green", "gem_green", IconType::Normal, Freq::Common, 0, 3, 8, 20);
    k[Y] = Kind(e, "Yellow", "gem_yellow", IconType::Normal, Freq::Common, 1, 4, 10, 25);
    k[P] = Kind(e, "Purple", "gem_purple", IconType::Normal, Freq::LessCommon, 0, 6, 15, 40);
    k[O] = Kind(e, "Orange", "gem_orange", IconType::Normal, Freq::LessCommon, 0, 8, 20, 60);
    k[W] = Kind(e, "Wild", "gem_wild", IconType::Wild, Freq::Rare, 0, 10, 30, 100);
    k[S] = Kind(e, "Scatter", "gem_scatter", IconType::Scatter, Freq::Rare, 0, 0, 0, 0);
    k[X] = Kind(e, "Empty", "empty", IconType::Normal, Freq::MostCommon, 0, 0, 0, 0);
    return k;
}

// The lambda fills in the seed before the engine is built, as h is constructed from the finished
// services. The generator is then seeded again in the body, so the machine's set-up starts from
// the given seed whatever was drawn before.
DropFixture::DropFixture(DropOptions options)
    : h([&] {
          platform::EngineServices services;
          services.seed = options.seed;
          return services;
      }()) {
    Engine& e = h.engine();
    e.random().Seed(options.seed);
    e.SetScreenSize({1280, 720});
    // Everything is configured before anyone's set-up runs, as in a scene load.
    e.BeginBatch();

    // Without a player user_ stays empty, so a test that turns this off must not use user().
    if (options.withPlayer) {
        platform::ObjectRef player = e.CreateObject("Player");
        player->tag = "Player";
        player->AddComponent<platform::SoundOutput>();
        auto& profile = player->AddComponent<common::UserData>();
        profile.audioInfo.push_back({"count", 0.5f, Clip(e, "sounds/coin_count.wav")});
        user_ = profile.RefTo(&profile);
    }

    platform::ObjectRef machineObject = e.CreateObject("DropMachine");
    machineObject->SetPosition({kViewX, 0, -10});
    auto& view = machineObject->AddComponent<platform::SceneView>();
    view.orthographicSize = 5;
    machineObject->AddComponent<platform::SoundOutput>();
    auto& m = machineObject->AddComponent<ProbeDropSlots>();
    machine_ = &m;

    m.iconSize = kIconSize;
    // maxBet is the index of the last bet amount, not a sum of coins: with six amounts it is 5.
    m.maxBet = static_cast<int>(m.betAmounts.size()) - 1;
    m.payoutOrder = options.order;
    m.iconInfo = Kinds(e);
    const char* cues[5][2] = {{"land", "sounds/land.wav"},
                              {"spin", "sounds/drop_spin.wav"},
                              {"free spins", "sounds/free_spins.wav"},
                              {"fill", "sounds/fill.wav"},
                              {"explode", "sounds/explode.wav"}};
    for (auto& cue : cues)
        m.audioInfo.push_back({cue[0], 0.8f, Clip(e, cue[1])});

    // Trap doors: one floor per column, 1.6 wide and 0.4 high.
    const platform::TextureRef door = Picture(e, "pictures/ui/trap_door.svg", 256, 32);
    for (int t = 0; t < 5; ++t) {
        platform::ObjectRef d = e.CreateObject("TrapDoor " + std::to_string(t));
        d->SetPosition({ColumnX(t), kDoorY, 0});
        // A 256 by 32 picture measures 2.56 by 0.32 units, so the scale of 0.625 by 1.25 makes it
        // 1.6 by 0.4. With its centre at -3.0 the top is then at -2.8.
        d->SetLocalScale({kSymbol / 2.56f, 0.4f / 0.32f, 1});
        auto& sv = d->AddComponent<platform::SpriteView>();
        sv.sprite = door;
        d->AddComponent<platform::BoxCollider2D>();
        m.trapDoors.push_back(sv.RefTo(&sv));
        doors_[t] = d;
    }
    // Filled in the same order as a window: entry 4 is column 1, middle row, at (-2.97, -0.4).
    for (int c = 0; c < 5; ++c)
        for (int row = 0; row < 3; ++row)
            m.elbowPositions.push_back({ColumnX(c), kRowY[row]});

    // Pay lines: boxes of lines 1 to 5 left of the window (drawn forward), 6 to 9 right of it.
    m.linesInfo.lineBlock = Picture(e, "pictures/ui/line_box.svg", 64, 64);
    m.linesInfo.lineBoxSize = {36, 36};
    m.linesInfo.lineNumberSize = 18;
    m.linesInfo.lineShader = e.assets().LoadShader("Lines");
    m.linesInfo.lineWidth = 0.08f;
    const Slot T = Slot::Top, M = Slot::Middle, Bo = Slot::Bottom;
    // Each entry gives the row a line crosses in columns 0 to 4. Index 0 is the straight middle
    // line, and index 3 runs down to the bottom in the centre column and up again.
    const std::array<std::array<Slot, 5>, 9> rows{{{M, M, M, M, M},
                                                   {T, T, T, T, T},
                                                   {Bo, Bo, Bo, Bo, Bo},
                                                   {T, M, Bo, M, T},
                                                   {Bo, M, T, M, Bo},
                                                   {T, T, M, Bo, Bo},
                                                   {Bo, Bo, M, T, T},
                                                   {M, T, T, T, M},
                                                   {M, Bo, Bo, Bo, M}}};
    platform::ObjectRef manager = e.CreateObject("Lines");
    m.lines = manager;
    for (int i = 0; i < 9; ++i) {
        const bool left = i < 5;
        const Vec3 box{left ? -6.6f : 3.9f, 2.0f - 0.9f * static_cast<float>(left ? i : i - 5), 0};
        const platform::Color color{0.2f + 0.08f * static_cast<float>(i), 0.9f - 0.07f * i, 0.4f,
                                    1};
        common::LineInfo line = Line(rows[i], box, color);
        platform::ObjectRef lineObject = e.CreateObject("Line " + std::to_string(i + 1));
        lineObject->AddComponent<platform::LineStrip>();
        for (int s = 0; s < 5; ++s) {
            platform::ObjectRef seg = e.CreateObject("Segment " + std::to_string(s));
            seg->AddComponent<platform::LineStrip>();
            seg->SetParent(lineObject.get(), false);
        }
        lineObject->SetParent(manager.get(), false);
        // Has to be set before the push_back, which stores a copy of the line.
        line.lineParent = lineObject;
        m.linesInfo.lineInfo.push_back(line);
    }

    // Buttons along the bottom edge, displays along the top.
    const std::pair<ButtonInfo::FunctionType, const char*> buttons[] = {
        {ButtonInfo::FunctionType::DecreaseLines, "lines_down"},
        {ButtonInfo::FunctionType::IncreaseLines, "lines_up"},
        {ButtonInfo::FunctionType::DecreaseBet, "bet_down"},
        {ButtonInfo::FunctionType::IncreaseBet, "bet_up"},
        {ButtonInfo::FunctionType::Spin, "spin"},
        {ButtonInfo::FunctionType::MaxBet, "max_bet"},
        {ButtonInfo::FunctionType::PayTable, "pay_table"},
        {ButtonInfo::FunctionType::Settings, "settings"},
        {ButtonInfo::FunctionType::Lobby, "lobby"},
        {ButtonInfo::FunctionType::EarnCredits, "earn_credits"}};
    // Ten buttons 1.5 apart span 13.5 units, so starting 6.75 left of the view's centre puts the
    // row evenly around it.
    float x = kViewX - 6.75f;
    for (const auto& [type, picture] : buttons) {
        platform::ObjectRef b = e.CreateObject(std::string("Button ") + picture);
        b->SetPosition({x, -4.3f, 0});
        x += 1.5f;
        auto& sv = b->AddComponent<platform::SpriteView>();
        sv.sprite = Picture(e, std::string("pictures/ui/") + picture + ".svg", 100, 100);
        // Dividing by the picture's own size makes each button 1.2 by 1.0 units whatever picture
        // was loaded, which leaves 0.3 between neighbours.
        b->SetLocalScale({1.2f / sv.sprite->SizeInUnits().x, 1.0f / sv.sprite->SizeInUnits().y, 1});
        b->AddComponent<platform::BoxCollider3D>();
        m.buttonInfo.push_back({b, type});
        // The fixture keeps its own list so that Button() finds the object even after a test has
        // changed the machine's buttonInfo.
        buttons_.emplace_back(type, b);
    }
    const common::DisplayInfo::FunctionType displays[] = {
        common::DisplayInfo::FunctionType::LineCount, common::DisplayInfo::FunctionType::BetAmount,
        common::DisplayInfo::FunctionType::TotalBet, common::DisplayInfo::FunctionType::TotalWin};
    x = kViewX - 5;
    for (auto type : displays) {
        platform::ObjectRef d = e.CreateObject("Display " + std::string(common::Name(type)));
        d->SetPosition({x, 4.3f, 0});
        x += 3.3f;
        auto& label = d->AddComponent<platform::TextLabel>();
        m.displayInfo.push_back({label.RefTo(&label), type});
    }

    // The free-spin panel with its counter, the coin shower, the free-spin sound output.
    platform::ObjectRef panel = e.CreateObject("FreeSpinPanel");
    panel->SetPosition({kViewX + 6.5f, 3.3f, 0});
    panel->AddComponent<platform::SpriteView>().sprite =
        Picture(e, "pictures/ui/panel.svg", 400, 120);
    platform::ObjectRef count = e.CreateObject("FreeSpinCount");
    auto& countLabel = count->AddComponent<platform::TextLabel>();
    count->SetParent(panel.get(), false);
    m.scatterObject = panel;
    m.scatterCountObject = countLabel.RefTo(&countLabel);

    platform::ObjectRef shower = e.CreateObject("CoinShower");
    shower->SetPosition({kViewX, 5.5f, 0});
    auto& emitter = shower->AddComponent<platform::ParticleEmitter>();
    emitter.sprite = Picture(e, "pictures/ui/coin.svg", 64, 64);
    emitter.direction = {0, -1, 0};
    emitter.rate = 40;
    m.coinShower = emitter.RefTo(&emitter);

    platform::ObjectRef special = e.CreateObject("SpecialAudio");
    auto& specialOut = special->AddComponent<platform::SoundOutput>();
    m.specialAudio = specialOut.RefTo(&specialOut);

    m.payTableImage = Picture(e, "pictures/ui/pay_table.svg", 200, 100);

    if (options.withExplosion) {
        const platform::TextureRef spark = Picture(e, "pictures/ui/spark.svg", 64, 64);
        // The picture is captured by value because the machine calls this long after the
        // constructor's locals are gone. Each call makes a new object, whose delay of 0.8 outlasts
        // the particles' lifetime of 0.6.
        m.explosionParticle = [spark](Engine& en) {
            platform::ObjectRef o = en.CreateObject("Explosion");
            auto& burst = o->AddComponent<platform::ParticleEmitter>();
            burst.sprite = spark;
            burst.burst = 12;
            burst.rate = 0;
            burst.lifetime = 0.6f;
            o->AddComponent<common::DelayDestroy>().delay = 0.8f;
            return o;
        };
    }

    // Runs after all the defaults, so a test can override any of them, and before EndBatch, so the
    // machine's set-up sees the changes.
    if (options.configure) options.configure(m);
    e.EndBatch();
}

// Returns null for a type the fixture made no button for; the scene keeps the object, the caller
// only borrows it.
SceneObject* DropFixture::Button(ButtonInfo::FunctionType type) const {
    for (const auto& [t, b] : buttons_)
        if (t == type) return b.get();
    return nullptr;
}

// Projects the button's centre through the machine's view, so the tap follows the button if it is
// moved. Throws std::logic_error instead of tapping nowhere when the button or the view is
// missing.
void DropFixture::TapButton(ButtonInfo::FunctionType type) {
    SceneObject* b = Button(type);
    platform::SceneView* view = machine_->MachineView();
    if (!b || !view) throw std::logic_error("the fixture has no such button or no machine view");
    const Vec3 p = view->WorldToScreenPoint(b->Position());
    h.Tap({p.x, p.y});
}

// Remaining free spins count as busy, so StepUntilIdle also plays through a whole free-spin round
// and not just the paid spin.
bool DropFixture::Idle() const {
    const ProbeDropSlots& m = *machine_;
    return !m.spinning && !m.dropping && !m.generatingSymbols && m.scattersLeft == 0;
}

bool DropFixture::StepUntilIdle(double maxSeconds) {
    return h.StepUntil([this] { return Idle(); }, maxSeconds);
}

// Sets the machine's state directly instead of calling Spin, so spinRequests gets no entry. The
// queue should be empty beforehand, as new windows go behind any left over. With two windows, the
// first is used up by the CalculatePayout call here and the second waits for the next evaluation.
void DropFixture::BeginScriptedCascade(std::initializer_list<std::array<int, 15>> windows) {
    ProbeDropSlots& m = *machine_;
    for (const auto& w : windows)
        m.scriptedWindows.push_back(w);
    m.dropping = true;
    m.totalPayout = 0;
    m.deck.DarkenButtons();
    m.CalculatePayout();
    m.spinning = true;
}

// Adds half a symbol's height to its centre: a body 1.6 high at rest in the top row, centre 1.2,
// gives 2.0. Slots without a body are skipped, and with no bodies at all the result is -1e9.
float DropFixture::HighestSymbolTop() const {
    float top = -1e9f;
    for (const common::ReelInfo& column : machine_->reelInfo)
        for (const common::SlotInfo& slot : column.slotOrder)
            if (const SceneObject* o = slot.sprite.get())
                top = std::max(top, o->Position().y + slot.size.y / 2);
    return top;
}

}  // namespace support

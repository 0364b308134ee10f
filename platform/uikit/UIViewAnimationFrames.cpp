/*
 * Keeps the values that drawing shows for views whose alpha or transform is being animated, while
 * the views already hold their end values. An open block supplies the timing, the change calls
 * made inside it turn that timing into tracks per view, and the presentation calls blend along
 * those tracks by the Clock. A finished track gives way to the view's own value. The map and the
 * block stack are shared by these calls without a lock.
 */
#include "platform/uikit/UIViewAnimationFrames.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/uikit/UIView.h"

namespace platform {

namespace {

struct Timing {
    double start = 0;
    double duration = 0;
    // 0 before the start, 1 from the end on.
    double progress(double now) const {
        if (now <= start) return 0;
        // A zero duration returns here, which keeps the division below from dividing by zero. With
        // start 10 and duration 2, a now of 10.5 gives 0.25.
        if (duration <= 0 || now >= start + duration) return 1;
        return (now - start) / duration;
    }
    // For a zero duration at exactly the start, progress still gives 0 while this is already true,
    // so presented asks this first.
    bool over(double now) const { return now >= start + std::max(0.0, duration); }
};

template <typename T>
struct Track {
    T from;
    T to;
    Timing timing;
};

struct InFlight {
    // Tells a view that died from a new one made at the same address.
    std::weak_ptr<const UIResponder> owner;
    std::optional<Track<double>> alpha;
    std::optional<Track<CGAffineTransform>> transform;
};

std::map<const UIView*, InFlight> inFlight;
std::vector<Timing> openBlocks;

double mix(double a, double b, double p) { return a + (b - a) * p; }

// Blends each entry on its own, so a scale going from 1 to 2 shows 1.5 halfway.
CGAffineTransform mix(const CGAffineTransform& a, const CGAffineTransform& b, double p) {
    CGAffineTransform t;
    t.a = mix(a.a, b.a, p);
    t.b = mix(a.b, b.b, p);
    t.c = mix(a.c, b.c, p);
    t.d = mix(a.d, b.d, p);
    t.tx = mix(a.tx, b.tx, p);
    t.ty = mix(a.ty, b.ty, p);
    return t;
}

// The entry of a live view, or none (a dead view's entry is dropped).
InFlight* entryOf(const UIView& view) {
    auto it = inFlight.find(&view);
    if (it == inFlight.end()) return nullptr;
    // An expired owner locks to null and so never matches the view now at this address.
    if (it->second.owner.lock().get() != static_cast<const UIResponder*>(&view)) {
        inFlight.erase(it);
        return nullptr;
    }
    return &it->second;
}

template <typename T, typename Member>
void willChange(const UIView& view, const T& from, const T& to, Member member) {
    if (openBlocks.empty()) {
        // Set outside an animation: shows at once.
        if (auto* entry = entryOf(view)) entry->*member = std::nullopt;
        return;
    }
    auto* entry = entryOf(view);
    if (!entry) {
        entry = &inFlight[&view];
        entry->owner = view.weak_from_this();
    }
    T start = from;
    // A value already in flight goes on from where it shows now.
    if (const auto& track = entry->*member) start = mix(track->from, track->to, track->timing.progress(Clock::now()));
    // The timing is copied, so the track lives on after the block is popped. An alpha halfway from
    // 0 to 1 that is set back to 0 gets a track from 0.5 to 0.
    entry->*member = Track<T>{start, to, openBlocks.back()};
}

template <typename T, typename Member>
T presented(const UIView& view, const T& own, Member member) {
    auto* entry = entryOf(view);
    if (!entry || !(entry->*member)) return own;
    const auto& track = *(entry->*member);
    const double now = Clock::now();
    if (track.timing.over(now)) {
        // Clears just this track, as the other one may still be running; inFlightCount erases
        // entries left with neither.
        entry->*member = std::nullopt;
        return own;
    }
    return mix(track.from, track.to, track.timing.progress(now));
}

}  // namespace

void UIViewAnimationFrames::begin(double delay, double duration) {
    // The start is fixed here, so values changed anywhere in the block share it. Negative
    // arguments count as 0.
    openBlocks.push_back({Clock::now() + std::max(0.0, delay), std::max(0.0, duration)});
}

void UIViewAnimationFrames::end() {
    if (!openBlocks.empty()) openBlocks.pop_back();
}

void UIViewAnimationFrames::alphaWillChange(const UIView& view, double from, double to) {
    // Either condition alone must go on: an open block may start a track, and a value in flight
    // may have to be cancelled.
    if (openBlocks.empty() && inFlight.empty()) return;
    willChange(view, from, to, &InFlight::alpha);
}

void UIViewAnimationFrames::transformWillChange(const UIView& view, const CGAffineTransform& from,
                                                const CGAffineTransform& to) {
    if (openBlocks.empty() && inFlight.empty()) return;
    willChange(view, from, to, &InFlight::transform);
}

double UIViewAnimationFrames::presentationAlpha(const UIView& view) {
    if (inFlight.empty()) return view.alpha();
    return presented(view, view.alpha(), &InFlight::alpha);
}

CGAffineTransform UIViewAnimationFrames::presentationTransform(const UIView& view) {
    if (inFlight.empty()) return view.transform();
    return presented(view, view.transform(), &InFlight::transform);
}

size_t UIViewAnimationFrames::inFlightCount() {
    const double now = Clock::now();
    size_t count = 0;
    for (auto it = inFlight.begin(); it != inFlight.end();) {
        const auto& e = it->second;
        const bool alive = !e.owner.expired();
        // A track still waiting out its delay counts as moving, since over looks at the end time
        // alone.
        const bool moving = (e.alpha && !e.alpha->timing.over(now)) || (e.transform && !e.transform->timing.over(now));
        if (!alive || !moving) {
            it = inFlight.erase(it);
            continue;
        }
        ++count;
        ++it;
    }
    return count;
}

void UIViewAnimationFrames::reset() {
    inFlight.clear();
    // An end that arrives after this finds the stack empty and does nothing.
    openBlocks.clear();
}

}  // namespace platform

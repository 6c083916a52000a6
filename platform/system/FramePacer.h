#pragma once

namespace platform {

/// Decides when frame events are due. Frames are due on a grid of absolute deadlines (start + k / rate),
/// so a late frame does not push the later ones back; after a stall of more than a few periods the grid
/// restarts from now instead of bursting to catch up. Time is in seconds from any monotonic clock.
class FramePacer {
public:
    // Stalls longer than this many periods drop the missed frames.
    static constexpr double kMaxLagPeriods = 15;

    explicit FramePacer(double fps = 60) { set_frameRate(fps); }

    double get_frameRate() const { return _fps; }
    // A rate that is not a positive number is ignored. The next deadline moves to one new period after
    // the last frame's deadline.
    void set_frameRate(double fps);

    // Seconds until the next frame is due (0 or less: due now).
    double untilNext(double now) const { return _started ? _next - now : 0; }
    bool due(double now) const { return untilNext(now) <= 0; }
    // Records that the due frame was dispatched at `now` and moves the deadline.
    void frameDispatched(double now);
    // True when the frame after the one just dispatched is already due (its drawing may be skipped).
    bool behind(double now) const { return _started && now >= _next; }
    // The deadline of the frame just dispatched: its place on the grid, however late it ran (the time
    // after a dropped stretch).
    double lastDeadline() const { return _last; }

private:
    double _fps = 60;
    double _period = 1.0 / 60;
    bool _started = false;
    double _last = 0; // deadline of the last dispatched frame
    double _next = 0;
};

} // namespace platform

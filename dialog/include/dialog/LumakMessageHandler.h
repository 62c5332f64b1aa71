#pragma once
// The callback through which window objects, views and timers tell a controller that something
// happened. Called synchronously on the main thread; what value, extra and the answer mean is
// fixed per message number by the receiver.

class LumakMessageHandler {
public:
    virtual ~LumakMessageHandler() = default;

    virtual long HandleMessage(int message, long value, double extra) = 0;

    // What senders call: a receiver that is not enabled answers 0 and does nothing.
    static long Send(LumakMessageHandler* receiver, int message, long value = 0, double extra = 0.0)
    {
        return receiver && receiver->enabled ? receiver->HandleMessage(message, value, extra) : 0;
    }

    // Each receiver sets it when it is ready to act.
    bool enabled = false;
};

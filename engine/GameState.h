// The interface every screen of the game implements, driven by the engine's state stack.
#pragma once

class CGameEngine;

class CGameState {
public:
    // Called when the state is placed on top of the stack: take what a visit needs.
    virtual void Init() = 0;
    // Called just before the state leaves the stack: release what the visit took.
    virtual void Cleanup() = 0;
    // Called when another state is pushed above this one.
    virtual void Pause() = 0;
    // Called when this state becomes the top again after a pop.
    virtual void Resume() = 0;
    // Called once per pass of the main loop: take at most one input event.
    virtual void PollInput(CGameEngine* engine) = 0;
    // Called once per pass after PollInput: advance the frame and pace it.
    virtual void Update(CGameEngine* engine) = 0;
    // Called once per pass after Update: repaint the whole screen and flip it.
    virtual void Draw(CGameEngine* engine) = 0;

protected:
    // States are static objects; nothing ever deletes one through this interface.
    ~CGameState() = default;
};

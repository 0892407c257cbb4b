// SDL's event queue, holding what the game reads: joystick 0's buttons and quit.
#include "platform/libretro/sdl/Events.h"

namespace {

// A ring: the oldest event is at head and the rest follow, wrapping at Capacity, so head 126 with
// count 3 fills slots 126, 127 and 0.
SDL_Event queue[events::Capacity];
int head = 0;
int count = 0;

// Keeps the queue to three types, so that Save can read any event but quit as a joystick button.
bool Storable(const SDL_Event& event)
{
    return event.type == SDL_JOYBUTTONDOWN || event.type == SDL_JOYBUTTONUP || event.type == SDL_QUIT;
}

} // namespace

namespace events {

void Reset()
{
    head = 0;
    count = 0;
}

State Save()
{
    // Zeroed first, so the entries past count are the same in every state.
    State state{};
    state.count = count;
    for (int i = 0; i < count; ++i) {
        const SDL_Event& event = queue[(head + i) % Capacity];
        state.type[i] = event.type;
        state.button[i] = event.type == SDL_QUIT ? 0 : event.jbutton.button;
    }
    return state;
}

bool Valid(const State& state)
{
    // Checked before the loop, since count bounds the reads of type.
    if (state.count < 0 || state.count > Capacity)
        return false;
    for (int i = 0; i < state.count; ++i) {
        const int type = state.type[i];
        if (type != SDL_JOYBUTTONDOWN && type != SDL_JOYBUTTONUP && type != SDL_QUIT)
            return false;
    }
    return true;
}

// Expects a state that passed Valid: count is not checked again here, and a refused push goes
// unnoticed. Pushing oldest first keeps the order, though the ring now starts at slot 0.
void Load(const State& state)
{
    Reset();
    for (int i = 0; i < state.count; ++i) {
        SDL_Event event{};
        if (state.type[i] == SDL_QUIT) {
            event.type = SDL_QUIT;
        } else {
            event.jbutton.type = state.type[i];
            event.jbutton.button = state.button[i];
            // Not kept in the state, as it follows from the type.
            event.jbutton.state = state.type[i] == SDL_JOYBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        }
        SDL_PushEvent(&event);
    }
}

} // namespace events

extern "C" {

int SDL_PollEvent(SDL_Event* event)
{
    if (count == 0)
        return 0;
    // With no event to fill, this only tells that one is waiting and leaves it queued.
    if (event != nullptr) {
        *event = queue[head];
        head = (head + 1) % events::Capacity;
        --count;
    }
    return 1;
}

int SDL_PushEvent(SDL_Event* event)
{
    if (event == nullptr || !Storable(*event)) {
        SDL_SetError("SDL_PushEvent: only joystick buttons and quit are queued here");
        return -1;
    }
    if (count == events::Capacity) {
        SDL_SetError("SDL_PushEvent: the event queue is full");
        return -1;
    }
    queue[(head + count) % events::Capacity] = *event;
    ++count;
    return 0;
}

SDL_Joystick* SDL_JoystickOpen(int index)
{
    // Joystick 0 is the RetroPad of the frontend's first port; there is no other.
    static int handle;
    // The handle's address serves only as a non-null token.
    if (index != 0) {
        SDL_SetError("SDL_JoystickOpen: joystick %d does not exist", index);
        return nullptr;
    }
    return reinterpret_cast<SDL_Joystick*>(&handle);
}

} // extern "C"

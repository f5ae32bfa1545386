// The reference of the start-up benchmark: the least an SDL2 program does to show a first frame, a
// 1024 x 768 window with SDL's software renderer on a plain memory window surface (as the application
// has it where no graphics driver runs OpenGL), cleared and presented, until it is closed.
#include <SDL.h>

int main(int, char**) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 2;
    SDL_Window* window = SDL_CreateWindow("reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024, 768, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer) return 2;
    for (SDL_Event event{}; event.type != SDL_QUIT;) {
        SDL_SetRenderDrawColor(renderer, 40, 30, 20, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        SDL_WaitEventTimeout(&event, 100);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

// The quiz: an intro, fourteen questions of four answers, after each answer its explanation with the
// verdict, and the score. The control holds the step and the results and, whenever the step changes,
// shows the layers, buttons and frames of the new step.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Game/common/language.hpp"
#include "Game/shared_screens/shared_screens.hpp"

namespace game {

using namespace pm;

namespace {

// The instances the control names by their room instance ids.
constexpr int control_id = 100440, next_id = 100439, previous_id = 100437, hint_id = 100452;
constexpr int question_id = 100451, explanation_id = 100445, mark_id = 100444, caption_id = 100446, score_id = 100442;
constexpr std::array<int, 4> answer_ids = {100447, 100448, 100449, 100450};

constexpr int questions = 14;
constexpr int results_step = 2 * questions + 1;
// The right answer of each question; d is right for none.
constexpr std::string_view answer_key = "bbbaaabacaabab";
static_assert(answer_key.size() == questions);

struct AnswerButton {
    const char* object;
    char letter;
};
constexpr std::array<AnswerButton, 4> answer_buttons = {{
    {"ox_quiz_answers_a", 'a'},
    {"ox_quiz_answers_b", 'b'},
    {"ox_quiz_answers_c", 'c'},
    {"ox_quiz_answers_d", 'd'},
}};

constexpr std::array<const char*, 4> step_layers = {"Intro", "Quiz", "Explanation", "Results"};

// What a step shows: the four step layers in the order above, and the buttons and the hint, which the
// results step leaves as the last explanation left them.
struct Layout {
    std::array<bool, 4> layers;
    std::optional<bool> previous, next, hint;
};
constexpr Layout intro_layout{{true, false, false, false}, false, true, false};
constexpr Layout question_layout{{false, true, false, false}, true, false, true};
constexpr Layout explanation_layout{{false, false, true, false}, true, true, false};
constexpr Layout results_layout{{false, false, false, true}, std::nullopt, false, std::nullopt};

Ref control() { return instance(control_id); }
std::string result_of(int question) { return "quiz_question_" + std::to_string(question); }
double step_of_control() { return control().get("quiz_step").number(); }

void apply(const Layout& layout) {
    for (std::size_t i = 0; i < step_layers.size(); ++i) layer_set_visible(step_layers[i], layout.layers[i]);
    const std::array<std::pair<int, std::optional<bool>>, 3> shown = {
        {{previous_id, layout.previous}, {next_id, layout.next}, {hint_id, layout.hint}}};
    for (const auto& [id, visible] : shown)
        if (visible) instance(id).set("visible", *visible);
}

// An answer button shows its question's normal frame, one more while the pointer is over it; the button
// handled or one reached by reference.
template <typename Button>
void show_answer_frame(Button&& button) {
    button.set("image_index", button.get("normal_frame").number() + button.get("hovered").number());
}

void present_question(int k) {
    apply(question_layout);
    double language = current_language();
    instance(question_id).set("image_index", (k - 1) + questions * language);
    for (int id : answer_ids) {
        instance(id).set("normal_frame", 2 * (k - 1) + 2 * questions * language);
        show_answer_frame(instance(id));
    }
}

void present_explanation(int k) {
    apply(explanation_layout);
    double language = current_language();
    instance(explanation_id).set("image_index", (k - 1) + questions * language);
    bool right = nearly_equal(control().get(result_of(k)).number(), 1);
    instance(mark_id).set("image_index", right ? 0 : 1);
    instance(caption_id).set("image_index", 2 * language + (right ? 0 : 1));
}

void present_results(Self& self) {
    apply(results_layout);
    self.set("correct_answers", 0);
    for (int k = 1; k <= questions; ++k)
        if (nearly_equal(self.get(result_of(k)).number(), 1))
            self.set("correct_answers", self.get("correct_answers").number() + 1);
    instance(score_id).set("image_index", self.get("correct_answers"));
}

void present(Self& self, int step) {
    if (step == 0) return apply(intro_layout);
    if (step == results_step) return present_results(self);
    if (step % 2 == 1) return present_question((step + 1) / 2);
    present_explanation(step / 2);
}

void control_step(Self& self) {
    double step = self.get("quiz_step").number();
    if (nearly_equal(step, self.get("quiz_prev_step").number())) return;
    self.set("quiz_prev_step", step);
    for (int s = 0; s <= results_step; ++s) {
        if (nearly_equal(step, s)) {
            present(self, s);
            return;
        }
    }
}

// Records the answer of the question shown, if any, and moves one step on. From the results step on a
// release changes nothing, so the hidden answers cannot push the step past the score.
void answer(char letter) {
    double step = step_of_control();
    if (!less_than(step, results_step)) return;
    for (int k = 1; k <= questions; ++k)
        if (nearly_equal(step, 2 * k - 1))
            control().set(result_of(k), letter == answer_key[std::size_t(k - 1)] ? 1 : 0);
    control().set("quiz_step", step + 1);
}

void move_step(Self& self, int by) {
    if (self.get("visible").truthy()) control().set("quiz_step", step_of_control() + by);
}

}  // namespace

void register_quiz(Registry& r) {
    r.require_frames("ox_quiz_questions", 2 * questions);
    r.require_frames("ox_quiz_explanations", 2 * questions);
    r.require_frames("ox_quiz_checkmark", 2);
    r.require_frames("ox_quiz_correct_wrong", 4);
    r.require_frames("ox_quiz_numbers", questions + 1);

    r.on("ox_quiz_control", Event::Create, [](Self& self) {
        self.set("quiz_step", 0);
        self.set("quiz_prev_step", 0);
        for (int k = 1; k <= questions; ++k) self.set(result_of(k), 0);
    });
    r.on("ox_quiz_control", Event::Step, control_step);

    for (const AnswerButton& button : answer_buttons) {
        r.require_frames(button.object, 4 * questions);
        r.on(button.object, Event::Create, [](Self& self) {
            self.set("normal_frame", 2 * questions * current_language());
            self.set("hovered", 0);
            self.set("image_index", self.get("normal_frame"));
        });
        for (const auto& hover : {std::pair{Event::MouseEnter, 1}, std::pair{Event::MouseLeave, 0}}) {
            r.on(button.object, hover.first, [hovered = hover.second](Self& self) {
                self.set("hovered", hovered);
                show_answer_frame(self);
            });
        }
        r.on(button.object, Event::LeftReleased, [letter = button.letter](Self&) { answer(letter); });
    }

    language_button(r, "ox_quiz_button_next", Event::Create, [](Self& self) { move_step(self, +1); });
    language_button(r, "ox_quiz_button_previous", Event::Create, [](Self& self) { move_step(self, -1); });
    for (const char* text : {"ox_quiz_header", "ox_quiz_intro", "ox_quiz_you_answered", "ox_quiz_questions_correctly"})
        language_image(r, text, Event::Create);
}

}  // namespace game

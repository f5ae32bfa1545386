#include "platform/value.hpp"

#include <cmath>
#include <cstdio>

#include "platform/api.hpp"

namespace pm {

Value Value::array(std::vector<Value> items) {
    Value v;
    v.data_ = std::make_shared<const std::vector<Value>>(std::move(items));
    return v;
}

Value Value::method(Method m) {
    Value v;
    v.data_ = std::make_shared<const Method>(std::move(m));
    return v;
}

namespace {
[[noreturn]] void wrong_kind(const Value& v, const char* wanted) {
    throw RunnerError(std::string("expected a ") + wanted + ", got " + v.describe());
}
}  // namespace

double Value::number() const {
    if (auto* n = std::get_if<double>(&data_)) return *n;
    wrong_kind(*this, "number");
}

const std::string& Value::str() const {
    if (auto* s = std::get_if<std::string>(&data_)) return *s;
    wrong_kind(*this, "string");
}

const std::vector<Value>& Value::items() const {
    if (auto* a = std::get_if<Array>(&data_)) return **a;
    wrong_kind(*this, "array");
}

Value Value::call() const {
    if (auto* m = std::get_if<MethodPtr>(&data_)) return (**m)();
    wrong_kind(*this, "method");
}

bool Value::truthy() const {
    if (auto* n = std::get_if<double>(&data_)) return *n > 0.5;
    wrong_kind(*this, "number");
}

std::string Value::to_string() const {
    switch (kind()) {
    case Kind::Undefined: return "undefined";
    case Kind::String: return str();
    case Kind::Method: return "function";
    case Kind::Array: {
        std::string out = "[ ";
        const auto& list = items();
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i) out += ',';
            out += list[i].describe();
        }
        return out + " ]";
    }
    case Kind::Number: break;
    }
    // Whole numbers print without decimals, others with two, as the runner's string() does.
    double n = number();
    char text[64];
    if (std::abs(n - std::round(n)) < epsilon && std::abs(n) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", std::round(n) == 0 ? 0.0 : std::round(n));
    else
        std::snprintf(text, sizeof text, "%.2f", n);
    return text;
}

std::string Value::describe() const {
    return is_string() ? "\"" + str() + "\"" : to_string();
}

bool operator==(const Value& a, const Value& b) {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
    case Value::Kind::Undefined: return true;
    case Value::Kind::Number: return nearly_equal(a.number(), b.number());
    case Value::Kind::String: return a.str() == b.str();
    case Value::Kind::Array: return a.items() == b.items();
    case Value::Kind::Method: return std::get<Value::MethodPtr>(a.data_) == std::get<Value::MethodPtr>(b.data_);
    }
    return false;
}

bool nearly_equal(double a, double b) { return std::abs(a - b) <= Value::epsilon; }
bool less_than(double a, double b) { return a < b && !nearly_equal(a, b); }
bool greater_than(double a, double b) { return a > b && !nearly_equal(a, b); }

}  // namespace pm

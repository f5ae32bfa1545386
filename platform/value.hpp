#pragma once
// Value: the runner's dynamically typed value. Numbers compare equal within 0.00001 and are true above 0.5.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pm {

class Value;
using Method = std::function<Value()>;

class Value {
public:
    enum class Kind { Undefined, Number, String, Array, Method };
    static constexpr double epsilon = 0.00001;

    Value() = default;
    Value(double n) : data_(n) {}
    Value(int n) : data_(static_cast<double>(n)) {}
    Value(long n) : data_(static_cast<double>(n)) {}
    Value(bool b) : data_(b ? 1.0 : 0.0) {}
    Value(std::string s) : data_(std::move(s)) {}
    Value(const char* s) : data_(std::string(s)) {}
    Value(std::string_view s) : data_(std::string(s)) {}
    static Value array(std::vector<Value> items);
    static Value method(Method m);

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    bool is_undefined() const { return kind() == Kind::Undefined; }
    bool is_number() const { return kind() == Kind::Number; }
    bool is_string() const { return kind() == Kind::String; }

    // Accessors raise the runner's error report when the value is of another kind.
    double number() const;
    const std::string& str() const;
    const std::vector<Value>& items() const;
    Value call() const;

    bool truthy() const;  // a number greater than 0.5
    std::string to_string() const;  // what the runner's string() gives
    std::string describe() const;   // for messages: strings quoted

    friend bool operator==(const Value& a, const Value& b);

private:
    using Array = std::shared_ptr<const std::vector<Value>>;
    using MethodPtr = std::shared_ptr<const Method>;
    std::variant<std::monostate, double, std::string, Array, MethodPtr> data_;
};

// Comparisons of numbers with the runner's tolerance.
bool less_than(double a, double b);     // a < b by more than epsilon
bool greater_than(double a, double b);  // a > b by more than epsilon
bool nearly_equal(double a, double b);

}  // namespace pm

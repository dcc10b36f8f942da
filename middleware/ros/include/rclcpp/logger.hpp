// Named loggers. Names are hierarchical by '.': a level set on "a" applies to
// "a.b" unless "a.b" has its own.
#pragma once

#include <memory>
#include <string>

namespace rclcpp
{

class Logger;

Logger get_logger(const std::string & name);

class Logger
{
public:
  // Values match the console severities (unset 0, debug 10 ... fatal 50).
  enum class Level
  {
    Unset = 0,
    Debug = 10,
    Info = 20,
    Warn = 30,
    Error = 40,
    Fatal = 50,
  };

  Logger(const Logger &) = default;
  Logger & operator=(const Logger &) = default;

  // Null for a dummy logger, which logs nothing.
  const char * get_name() const
  {
    return name_ ? name_->c_str() : nullptr;
  }

  // "<name>.<suffix>"; a dummy logger's child is a dummy too.
  Logger get_child(const std::string & suffix) const;

  // Throws std::runtime_error for a dummy logger.
  void set_level(Level level);
  Level get_effective_level() const;

  bool operator==(const Logger & other) const;
  bool operator!=(const Logger & other) const
  {
    return !(*this == other);
  }

private:
  friend Logger get_logger(const std::string & name);
  friend Logger make_dummy_logger();

  Logger() = default;
  explicit Logger(const std::string & name) : name_(std::make_shared<std::string>(name)) {}

  std::shared_ptr<const std::string> name_;
};

Logger make_dummy_logger();

}  // namespace rclcpp

#pragma once

#include <exception>
#include <functional>

// The application-wide handler of errors that no command caught. Every
// command and slot runs inside guard(); QApplication::notify is the backstop,
// so no exception crosses Qt's event loop.
//
// A built-in account set (data/jxc.db) that cannot be opened, is not a
// database or is damaged shows "数据库格式不可识别！\r\n\r\n系统将退出！" and
// ends the program; any other error shows its text and the program goes on:
// the database driver's own message lower-cased, a text of this program (a
// Ledger::Refusal, a DbError we raise, any other exception) as written.
// Both boxes: "系统提示", OK only, no icon.
namespace Errors {

// Shows the error; returns true when the program is ending because of it.
bool handle(std::exception_ptr error);

// Runs `command`; an exception is handed to handle(). Returns false when the
// command threw.
template<class F>
bool guard(F &&command)
{
    try {
        command();
        return true;
    } catch (...) {
        handle(std::current_exception());
        return false;
    }
}

// How the program ends after the fatal notice. The default leaves Qt's event
// loops with exit code 1 (or, with no application object, calls std::exit).
void setTerminate(std::function<void()> terminate);
// True once the fatal notice was shown; start-up code checks it before
// entering the event loop.
bool terminating();
// Forgets a previous fatal error (tests).
void resetTerminating();

} // namespace Errors

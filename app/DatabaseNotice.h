#pragma once

class QString;

// What the database tells the teacher (no free connection, a commit refused) shown in the program's notice window:
// the database only tells it, the program shows it.
namespace DatabaseNotice {

// Makes show() the database's notice handler.
void install();
// Modal, as the caller goes on only once the teacher has seen it; the notice offers its own button to close it, so
// an error never holds the interface. Without widgets (a console tool) the log alone tells it.
void show(const QString& title, const QString& text);

} // namespace DatabaseNotice

#pragma once

#include <QString>

// How a learner adds a course: an activation code from the course's web page, typed in,
// given on the command line or opened as a link "varnio:add?code=<code>".
namespace Activation {

// The activation code an input names (a bare code or a link), or empty when the input is not
// a well-formed code: letters, digits and "-", at most 64 characters.
QString Code(const QString& input);

// Whether a command-line argument is meant as a course to add (a link or a code).
bool IsRequest(const QString& argument);

} // namespace Activation

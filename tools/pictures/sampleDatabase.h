#pragma once

class MainWindow;

// The sample database the README's pictures show: objects "Client" and
// "Order" with a field of every kind, two detail tabs on "Order", a few
// dozen records and two constants. Everything goes in as a user's changes
// would: definitions through the structure page, records through the
// request processor.
namespace sampleDatabase {

inline constexpr int clientId = 1;
inline constexpr int orderId = 2;

// False when the engine refused a part; the message boxes say what.
bool build(MainWindow *window);

}

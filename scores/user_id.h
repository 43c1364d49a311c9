#pragma once
// Starts the online service with the application's store identifier and logs the logged-in
// user's numeric id: "My id is " and the id as an unsigned decimal number.
#include "engine/core/component.h"
#include "engine/online/online_results.h"

namespace tf {

class Registry;

class ID : public Component {
 public:
  void OnGetUser(const UserResult& result);  // a failed request logs one line instead

  void beforeFirstFrame() override;
};

// Registers ID for scene data: names, configured fields, operations.
void describeUserId(Registry& types);

}  // namespace tf

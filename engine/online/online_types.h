#pragma once
namespace tf {
// Registers what the scenario runner can watch of the online service ("online.ready": an
// initialisation has succeeded; "online.pending": requests not yet answered). Safe to call twice.
void registerOnlineTypes();
}  // namespace tf

#pragma once
// The process-wide objects of the program, created before any window by the two creation
// routines in a fixed order and destroyed by the exit clean-up, each exactly once.
#include <functional>
#include <memory>
#include <vector>

#include "mainwindow/MainWindowParts.h"

namespace k3 {

class MainWindowController;

struct LongLivedObjects {
  // `exitProgram` is the exit operation, for the objects that end the program.
  LongLivedObjects(const PlatformServices& platform, std::function<void()> exitProgram);
  ~LongLivedObjects();
  LongLivedObjects(const LongLivedObjects&) = delete;
  LongLivedObjects& operator=(const LongLivedObjects&) = delete;

  FirstCreatedObjects first;
  SecondCreatedObjects second;
  // The main window's view of both groups and its controller, made last.
  std::unique_ptr<MainWindowParts> mainWindowParts;
  std::unique_ptr<MainWindowController> controller;

  // Releases every object, in the order of creation; a second call finds nothing left.
  void destroyInOrder();

 private:
  // One release per object, appended as each is made: the clean-up follows the creation
  // order by construction, whatever objects are added.
  std::vector<std::function<void()>> releasesInCreationOrder_;
};

}  // namespace k3

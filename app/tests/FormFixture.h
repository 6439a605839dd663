// A fresh main window for each test, with its dialog and message boxes scripted, and the
// layout the window must have.
#pragma once

#include "Application.h"
#include "ScriptedModalWindows.h"
#include "Unit1.h"

#include <gtest/gtest.h>

#include <vector>

namespace components::testing {

class FormFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Application->DestroyForms();
        Application->CreateForm(Form1);
        auto scripted = std::make_unique<TScriptedModalWindows>();
        Windows = scripted.get();
        Application->SetModalWindows(std::move(scripted));
    }
    void TearDown() override { Application->DestroyForms(); }

    TScriptedModalWindows* Windows = nullptr;
};

struct TLayoutRow {
    const char* Name;
    TControl* Control;
    TControl* Parent;
    TBounds Bounds; // in 96-dpi pixels, relative to the parent's client area
};

// Where each control of the main window belongs.
inline std::vector<TLayoutRow> ExpectedLayout() {
    return {
        {"Image1", Form1->Image1, Form1, {40, 8, 129, 39}},
        {"GroupBox1", Form1->GroupBox1, Form1, {0, 56, 201, 49}},
        {"Edit1", Form1->Edit1, Form1->GroupBox1, {8, 19, 121, 21}},
        {"Button3", Form1->Button3, Form1->GroupBox1, {136, 19, 57, 21}},
    };
}

} // namespace components::testing

#pragma once

#include "support/UiRender.h"
#include "ui/stage/StageTestSupport.h"

#include "core/PluginInstanceDatabase.h"
#include "core/TmvAudioProcessor.h"
#include "state/ParameterSet.h"
#include "state/ParameterTable.h"
#include "ui/TmvUserInterface.h"
#include "ui/list/TmvListComponent.h"

namespace listtest
{
/** The editor's instance list column. */
inline tmv::TmvListComponent& listOf (tmvtest::EditorFixture& fixture)
{
    return fixture.editor()->getInstanceList();
}

inline tmv::PluginInstance& instanceOf (tmvtest::EditorFixture& fixture, int index)
{
    return fixture.processor (index).getPluginInstance();
}

inline tmv::ParameterSet& setOf (tmvtest::EditorFixture& fixture, int index)
{
    return fixture.processor (index).getInstanceParameters();
}

/** Puts the editor on the desktop (in-place editors need a showing parent for their focus). */
inline void showOnDesktop (juce::Component& editor)
{
    editor.setVisible (true);
    editor.addToDesktop (0);
}

/** The editor's render over the child's area: the child on the editor's opaque background, so
    its golden holds no translucent pixels (they do not survive a PNG round trip exactly). */
inline juce::Image renderInEditor (juce::Component& child)
{
    auto* editor = child.findParentComponentOfClass<tmv::TmvUserInterface>();
    const auto area = editor->getLocalArea (child.getParentComponent(), child.getBounds());
    return editor->createComponentSnapshot (area, true, 1.0f).convertedToFormat (juce::Image::ARGB);
}

/** The instances' names in the database's order. */
inline juce::StringArray namesInListOrder()
{
    juce::StringArray names;
    auto* database = tmv::getPluginInstanceDatabase();
    const juce::ScopedLock lock (tmv::PluginInstanceDatabase::getLock());

    for (int i = 0; i < database->getNumInstances(); ++i)
        names.add (database->getInstance (i)->getParameterSet().getString (tmv::Parameters::pluginInstanceName));

    return names;
}

using stagetest::WriteCounter;
} // namespace listtest

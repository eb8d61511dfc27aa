#pragma once

#include <QObject>
#include <QVariant>
#include <QWidget>

// Tags: a number a pane gives each of its controls, so that one action can
// serve a row of controls and tell from its sender which one it was.
namespace VEViewTag {

inline constexpr const char* kProperty = "VEViewTag";

inline void setTag(QWidget* view, int tag)
{
    view->setProperty(kProperty, tag);
}

// The object's tag, or -1 for none (and for no object).
inline int tagOf(const QObject* object)
{
    const QVariant tag = object ? object->property(kProperty) : QVariant();
    return tag.isValid() ? tag.toInt() : -1;
}

// The first view below the root with the tag, or none.
inline QWidget* viewWithTag(const QWidget* root, int tag)
{
    for (QWidget* view : root->findChildren<QWidget*>())
        if (tagOf(view) == tag)
            return view;
    return nullptr;
}

} // namespace VEViewTag

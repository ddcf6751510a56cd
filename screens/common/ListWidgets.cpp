/*
 * Ties the component names used in templates to C++ classes, with readers that copy template
 * properties into the component's fields.
 */
#include "screens/common/ListWidgets.h"

#include "engine/res/template.h"
#include "screens/common/ItemView.h"
#include "screens/common/M_ScrollRect.h"
#include "screens/common/M_VerticalScrollRect.h"

void RegisterListWidgets() {
    eng::ComponentRegistry::Register<M_ScrollRect>("M_ScrollRect", [](M_ScrollRect& s, eng::PropReader& r) {
        eng::ScrollRectProps(s, r);
        r.Bool("OpenLateUpdate", s.OpenLateUpdate);
    });
    eng::ComponentRegistry::Register<M_VerticalScrollRect>(
        "M_VerticalScrollRect", [](M_VerticalScrollRect& s, eng::PropReader& r) {
            r.ComponentRef("m_Viewport", s.m_Viewport);
            r.ComponentRef("m_Content", s.m_Content);
            r.TemplateRef("Item", s.Item);
            // SetItemCount counts the first rows with this height; WindowUpdate uses the height
            // measured from the row itself.
            r.Float("ItemHeight", s.ItemHeight);
            // Only a starting value: WindowUpdate chooses the type again from which rows are live.
            r.Enum("m_MovementType", s.m_MovementType,
                   {{"Unrestricted", M_VerticalScrollRect::MovementType::Unrestricted},
                    {"Elastic", M_VerticalScrollRect::MovementType::Elastic}});
            r.Bool("m_Inertia", s.m_Inertia);
            r.Float("m_Elasticity", s.m_Elasticity);
            r.Float("DecelerationRate", s.DecelerationRate);
        });
    eng::ComponentRegistry::Register<ItemView>("ItemView", nullptr);
}

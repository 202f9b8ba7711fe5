#pragma once
// Shows nothing: logs its start and keeps one empty object named "myAdObject" alive across scene
// loads, however many scenes carry the component.
#include "platform/object.h"

namespace ads {

class AdMob : public platform::Component {
  public:
    void Start() override;
    const platform::OperationTable& Operations() const override;

    virtual void ScheduleNormalNotification();
};

}  // namespace ads

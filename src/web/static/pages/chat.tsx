import { Shell, mount } from "../components/page";

import { INDIVIDUAL, Session } from "../api/session";
import { RichText } from "../components/rich_text";
import { Load } from "../components/task";

mount(
  <Shell title="Test" track="individual">
    <Load doing="Opening your graph" load={() => Session.open(INDIVIDUAL)}>
      {(session) => <RichText text={session.brief} />}
    </Load>
  </Shell>,
);

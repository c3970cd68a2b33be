import { Shell, mount } from "../components/page";

import "../decide/decide.css";
import "../mediate/mediate.css";

import { useState } from "preact/hooks";

import { tabMemory } from "../api/session";
import { Button } from "../components/controls";
import { Home, WhoAreYou, mediationOf } from "../mediate/home";
import { OrgLaw } from "../mediate/org";
import { SessionView } from "../mediate/session";

const WHO = "velmora.mediate.tag";

type Place = { to: "home" } | { to: "session"; id: string; live: boolean } | { to: "laws" };

function Mediate() {
  const [tag, setTag] = useState(tabMemory.read<string>(WHO) ?? "");
  const [place, setPlace] = useState<Place>({ to: "home" });
  const choose = (chosen: string) => {
    tabMemory.write(WHO, chosen);
    setTag(chosen);
  };
  if (!tag) {
    return (
      <div class="stack loose">
        <h1>Mediate</h1>
        <p class="lead">
          Two contributors who disagree work it through with a mediator, towards one principle that
          both can accept.
        </p>
        <WhoAreYou onChosen={choose} />
      </div>
    );
  }
  return (
    <div class="stack loose">
      <div class="row spread">
        <nav class="mediation-tabs" aria-label="Mediate">
          <Button
            look={place.to === "laws" ? "quiet" : "primary"}
            onClick={() => setPlace({ to: "home" })}
          >
            Mediations
          </Button>
          <Button
            look={place.to === "laws" ? "primary" : "quiet"}
            onClick={() => setPlace({ to: "laws" })}
          >
            Laws and deliberations
          </Button>
        </nav>
        <span class="small">
          You are <strong>{tag}</strong>{" "}
          <Button look="quiet" onClick={() => choose("")}>
            Not you?
          </Button>
        </span>
      </div>
      {place.to === "home" && (
        <Home tag={tag} onOpen={(session) => setPlace({ to: "session", ...session })} />
      )}
      {place.to === "session" && (
        <SessionView
          key={`${place.id}${place.live}`}
          mediation={mediationOf(tag, place)}
          onClose={() => setPlace({ to: "home" })}
        />
      )}
      {place.to === "laws" && <OrgLaw tag={tag} />}
    </div>
  );
}

mount(
  <Shell title="Mediate" track="organization" wide>
    <Mediate />
  </Shell>,
);

//! Backtrace provision of types built by `macro_rules!`, with the attributes and fields written by
//! the macro's caller: the generated `provide` reaches the caller's fields whatever context their
//! tokens have.

#![feature(error_generic_member_access)]
#![deny(warnings)]

use std::backtrace::Backtrace;
use std::error::{request_ref, Error as StdError};
use std::ptr;

use faultmark::Error;

macro_rules! error_type {
    ($($item:tt)*) => {
        #[derive(Error, Debug)]
        $($item)*
    };
}

error_type! {
    #[error("own")]
    pub struct Own {
        pub backtrace: Backtrace,
    }
}

error_type! {
    #[error("through an optional source")]
    pub struct ThroughOptional {
        #[source]
        #[backtrace]
        pub inner: Option<Own>,
    }
}

error_type! {
    pub enum Variants {
        #[error("beside")]
        Beside {
            #[source]
            inner: Option<Own>,
            backtrace: Backtrace,
        },
        #[error(transparent)]
        Forwarded(Own),
    }
}

fn provides(error: &(dyn StdError + 'static), expected: &Backtrace) -> bool {
    request_ref::<Backtrace>(error).is_some_and(|found| ptr::eq(found, expected))
}

#[test]
fn macro_built_types_provide_the_callers_fields() {
    let own = Own {
        backtrace: Backtrace::force_capture(),
    };
    assert!(provides(&own, &own.backtrace));

    let through = ThroughOptional {
        inner: Some(Own {
            backtrace: Backtrace::force_capture(),
        }),
    };
    assert!(provides(
        &through,
        &through.inner.as_ref().unwrap().backtrace
    ));

    let beside = Variants::Beside {
        inner: None,
        backtrace: Backtrace::force_capture(),
    };
    let Variants::Beside { backtrace, .. } = &beside else {
        unreachable!()
    };
    assert!(provides(&beside, backtrace));
    assert!(beside.source().is_none());
}
